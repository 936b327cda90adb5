// NIST's path validation suite, sections 4.1 (signatures), 4.2 (validity), 4.6 (basic constraints) and 4.7 (key usage).

#include <sstream>

#include "cert/keys/pem.h"
#include "cert/verify/peer_verification.h"
#include "support/vectors.h"

namespace tamble {
namespace {

// The contents are DER, which is why the anchor below is encoded as PEM before use.
std::string Pkits(const std::string& name) {
  return ReadCryptographyVectorsFile("x509/PKITS_data/certs/" + name + ".crt");
}

/// `path` names the end entity and then its CAs.
bool Accepts(const std::string& path) {
  std::istringstream names(path);
  PackedStringList sent;
  // The list is empty only for the first name, so that one gets the suffix EE and the rest get
  // Cert. The order runs from the end entity up towards the root, as a peer would send it.
  for (std::string name; names >> name;) REQUIRE_OK(sent.AppendString(Pkits(name + (sent.IsEmpty() ? "EE" : "Cert"))));
  ByteBuffer anchor;
  // The root is the only trusted certificate and is not part of the sent list, so each path has to
  // end at a CA that it issued.
  REQUIRE_OK(PemEncode(anchor, kCertificateLabel, AsBytes(Pkits("TrustAnchorRootCertificate"))));
  Certificate peer;
  ByteBuffer text;
  // A certificate that fails to decode counts as rejected, just like a chain that fails to verify.
  // The list passed on still includes the end entity at index 0.
  return peer.LoadEncoded(sent.BytesAt(0)).Ok() &&
         VerifyPeerChain(peer, sent, {.peerIsServer = false, .trusted = anchor.Text()}, text).Ok();
}

TEST_CASE("PKITS: each path gets the verdict in its name") {
  // These pieces begin with a blank so that they can be appended straight to a test's name.
  const std::string length0 = " pathLenConstraint0CA";
  const std::string length6 = " pathLenConstraint6CA";
  // This chain already ends in the CA with length 6, while the two below do not, so their rows
  // append it themselves.
  const std::string zeros = " pathLenConstraint6subsubCA00 pathLenConstraint6subCA0" + length6;
  const std::string ones = " pathLenConstraint6subsubsubCA11X pathLenConstraint6subsubCA11 pathLenConstraint6subCA1";
  const std::string fours = " pathLenConstraint6subsubsubCA41X pathLenConstraint6subsubCA41 pathLenConstraint6subCA4";
  // A path length counts the CAs between the constrained CA and the end entity. Under length 0,
  // Test7 has none and passes, while Test5 has one subordinate CA and fails. Self-issued CAs are
  // not counted, so Test15 passes with one in between, but Test16 fails because an ordinary CA
  // follows it.
  const std::string paths[] = {
      "ValidCertificatePathTest1 GoodCA",
      "InvalidCASignatureTest2 BadSignedCA",
      "InvalidEESignatureTest3 GoodCA",
      "ValidDSASignaturesTest4 DSACA",
      "InvalidDSASignatureTest6 DSACA",

      "InvalidCAnotBeforeDateTest1 BadnotBeforeDateCA",
      "InvalidEEnotBeforeDateTest2 GoodCA",
      "Validpre2000UTCnotBeforeDateTest3 GoodCA",
      "ValidGeneralizedTimenotBeforeDateTest4 GoodCA",
      "InvalidCAnotAfterDateTest5 BadnotAfterDateCA",
      "InvalidEEnotAfterDateTest6 GoodCA",
      "Invalidpre2000UTCEEnotAfterDateTest7 GoodCA",
      "ValidGeneralizedTimenotAfterDateTest8 GoodCA",

      "InvalidMissingbasicConstraintsTest1 MissingbasicConstraintsCA",
      "InvalidcAFalseTest2 basicConstraintsCriticalcAFalseCA",
      "InvalidcAFalseTest3 basicConstraintsNotCriticalcAFalseCA",
      "ValidbasicConstraintsNotCriticalTest4 basicConstraintsNotCriticalCA",
      "InvalidpathLenConstraintTest5 pathLenConstraint0subCA" + length0,
      "InvalidpathLenConstraintTest6 pathLenConstraint0subCA" + length0,
      "ValidpathLenConstraintTest7" + length0,
      "ValidpathLenConstraintTest8" + length0,
      "InvalidpathLenConstraintTest9" + zeros,
      "InvalidpathLenConstraintTest10" + zeros,
      "InvalidpathLenConstraintTest11" + ones + length6,
      "InvalidpathLenConstraintTest12" + ones + length6,
      "ValidpathLenConstraintTest13" + fours + length6,
      "ValidpathLenConstraintTest14" + fours + length6,
      "ValidSelfIssuedpathLenConstraintTest15 pathLenConstraint0SelfIssuedCA" + length0,
      "InvalidSelfIssuedpathLenConstraintTest16 pathLenConstraint0subCA2 pathLenConstraint0SelfIssuedCA" + length0,
      std::string("ValidSelfIssuedpathLenConstraintTest17 pathLenConstraint1SelfIssuedsubCA pathLenConstraint1subCA ") +
          "pathLenConstraint1SelfIssuedCA pathLenConstraint1CA",

      "InvalidkeyUsageCriticalkeyCertSignFalseTest1 keyUsageCriticalkeyCertSignFalseCA",
      "InvalidkeyUsageNotCriticalkeyCertSignFalseTest2 keyUsageNotCriticalkeyCertSignFalseCA",
      "ValidkeyUsageNotCriticalTest3 keyUsageNotCriticalCA",
  };
  for (const std::string& path : paths) {
    CAPTURE(path);
    // The name itself holds the expected verdict: "Invalid" does not start with "Valid", so a
    // prefix test is enough. A new row must follow this naming, or go in the test below.
    CHECK(Accepts(path) == path.starts_with("Valid"));
  }
}

// Here the verdict is the opposite of the one in the name, so these paths cannot join the table
// above. A change that makes one of them agree with its name will fail here, and the document then
// needs changing too.
TEST_CASE("PKITS: the cases that docs/limits.md names") {
  CHECK_FALSE(Accepts("ValidDSAParameterInheritanceTest5 DSAParametersInheritedCA DSACA"));
  // Both CAs lack only the right to sign revocation lists. Accepts hands over certificates and an
  // anchor but no such list, so that missing right does not affect the verdict.
  CHECK(Accepts("InvalidkeyUsageCriticalcRLSignFalseTest4 keyUsageCriticalcRLSignFalseCA"));
  CHECK(Accepts("InvalidkeyUsageNotCriticalcRLSignFalseTest5 keyUsageNotCriticalcRLSignFalseCA"));
}

}  // namespace
}  // namespace tamble
