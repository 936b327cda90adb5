// Which certificates may issue others. A version 1 certificate has no extensions, so nothing can make a CA of it.

#include <sstream>

#include "cert/der/oids.h"
#include "cert/keys/pem.h"
#include "cert/verify/chain_builder.h"
#include "cert/verify/issuer_constraints.h"
#include "cert/verify/peer_verification.h"
#include "fixtures.h"

namespace tamble {
namespace {

std::string FixtureDer(const std::string& name) { return Fixture(name + ".der"); }

/// The subjects of the chain that the pool gives the leaf. The root, if trusted, is in the pool too.
std::string ChainOf(const std::string& leaf, std::initializer_list<std::string> pool, bool rootTrusted) {
  X509CertificateList candidates;
  X509CertificateList trusted;
  for (const std::string& name : pool) REQUIRE_OK(AppendParsedCertificate(AsBytes(FixtureDer(name)), candidates));
  if (rootTrusted) {
    REQUIRE_OK(AppendParsedCertificate(AsBytes(FixtureDer("v1-root")), trusted));
    REQUIRE_OK(candidates.AppendCopy(*trusted.Last()));
  }
  X509CertificateList chain;
  REQUIRE_OK(BuildCertificateChain(FixtureCertificate(leaf + ".der"), candidates, trusted, chain));
  std::string subjects;
  for (const X509Certificate& element : chain) subjects += std::string(element.tbs.subject.Text()) + ";";
  return subjects;
}

struct Trust {
  std::string root = "v1-root";
  bool peerIsServer = false;
};

/// `sent` names the leaf and then what else the peer sends.
Status Verdict(const std::string& sent, bool rootTrusted, uint32_t securityFlags = 0, const Trust& trust = {}) {
  std::istringstream names(sent);
  PackedStringList received;
  for (std::string name; names >> name;) REQUIRE_OK(received.AppendString(FixtureDer(name)));
  ByteBuffer root;
  if (rootTrusted) REQUIRE_OK(PemEncode(root, kCertificateLabel, AsBytes(FixtureDer(trust.root))));
  Certificate peer;
  ByteBuffer text;
  REQUIRE_OK(peer.LoadEncoded(received.BytesAt(0)));
  const PeerPolicy policy{
      .peerIsServer = trust.peerIsServer, .securityFlags = securityFlags | kIgnoreHostName, .trusted = root.Text()};
  return VerifyPeerChain(peer, received, policy, text);
}

/// Below a root whose own certificate restricts nothing.
Status RestrictedVerdict(const std::string& sent, bool peerIsServer = true) {
  return Verdict(sent, true, 0, {.root = "restricting-root", .peerIsServer = peerIsServer});
}

TEST_CASE("a version 1 root issues, whether or not it is trusted") {
  CHECK_EQ(ChainOf("v1-leaf", {"v1-root"}, false), "CN=v1-leaf;CN=v1-root;");
  CHECK_EQ(ChainOf("v1-leaf", {}, true), "CN=v1-leaf;CN=v1-root;");

  CHECK_OK(Verdict("v1-leaf", true));
  CHECK_OK(Verdict("v1-leaf v1-root", true));
  // A root that is not trusted is reached only by being one, and then this flag lets the chain end there.
  CHECK_EQ(Verdict("v1-leaf v1-root", false), kUntrustedRoot);
  CHECK_OK(Verdict("v1-leaf v1-root", false, kAllowUnknownCa));
}

TEST_CASE("a version 1 certificate that is not self-issued issues nothing") {
  CHECK_EQ(ChainOf("v1-middle-leaf", {"v1-middle"}, true), "CN=v1-middle-leaf;");

  CHECK_EQ(Verdict("v1-middle-leaf v1-middle", true), kUntrustedRoot);
  CHECK_EQ(Verdict("v1-middle-leaf v1-middle v1-root", true), kUntrustedRoot);
  CHECK_EQ(Verdict("v1-middle-leaf v1-middle v1-root", false, kAllowUnknownCa), kUntrustedRoot);
}

TEST_CASE("a path length beyond 32 bits is no limit, and a negative one allows nothing") {
  const struct {
    std::string_view pathLength;
    size_t intermediates;
    bool mayIssue;
  } cases[] = {
      {"01", 1, true},
      {"01", 2, false},
      {"7fffffff", 3, true},
      {"0080000000", 3, true},
      {"00ffffffffffffffff", 3, true},
      {"ff", 0, false},
      {"", 0, false},
  };
  X509CertificateList below;
  REQUIRE_OK(below.AppendCopy(FixtureCertificate("v1-leaf.der")));
  for (const auto& row : cases) {
    CAPTURE(row.pathLength);
    X509Certificate issuer = FixtureCertificate("v1-root.der");
    X509Extension& constraints = *issuer.tbs.extensions.AppendNew();
    REQUIRE_OK(constraints.oid.AssignString(oid::kBasicConstraints));
    const std::string length = DerElement(tag::kInteger, std::string(AsText(FromHex(row.pathLength))));
    REQUIRE_OK(constraints.value.AssignString(
        DerElement(tag::kOctetString, DerElement(tag::kSequence, "\x01\x01\xff" + length))));
    while (below.Count() < row.intermediates + 1) REQUIRE_OK(below.AppendCopy(FixtureCertificate("v1-middle.der")));
    below.Truncate(row.intermediates + 1);
    CHECK_EQ(MayIssue(issuer, below), row.mayIssue);
  }
}

TEST_CASE("an issuer's RSA key may cost what any RSA public key may, and no more") {
  // No key made this signature, so a key that is used fails it: what tells the rows apart is where each stops.
  const struct {
    size_t modulusLength;
    size_t exponentLength;
    Status verdict;
  } cases[] = {
      {512, 64, kFailed},
      {512, 65, kUnsupportedIssuerKey},
      {384, 114, kUnsupportedIssuerKey},
  };
  for (const auto& row : cases) {
    CAPTURE(row.modulusLength);
    CAPTURE(row.exponentLength);
    X509Certificate certificate = FixtureCertificate("rsa.der");
    REQUIRE_OK(certificate.signature.Assign(std::vector<uint8_t>(row.modulusLength, 1)));
    X509Certificate issuer = FixtureCertificate("rsa.der");
    REQUIRE_OK(issuer.tbs.publicKey.key.rsa.n.Assign(std::vector<uint8_t>(row.modulusLength, 0xFF)));
    REQUIRE_OK(issuer.tbs.publicKey.key.rsa.e.Assign(std::vector<uint8_t>(row.exponentLength, 0xFD)));
    CHECK_EQ(VerifyIssuedSignature(certificate, issuer), row.verdict);
  }
}

TEST_CASE("a certificate serves only for the purposes that it and each of its issuers list") {
  const struct {
    std::string_view sent;
    bool peerIsServer;
    Status verdict;
  } cases[] = {
      {"for-clients", true, kWrongUsage},
      {"for-clients", false, kOk},
      {"for-servers", true, kOk},
      {"for-servers", false, kWrongUsage},
      {"for-anything", true, kOk},
      {"for-signing-code", true, kWrongUsage},
      {"for-signing-code", false, kWrongUsage},
      {"below-client-ca client-ca", true, kWrongUsage},
      {"below-client-ca client-ca", false, kOk},
      {"below-server-ca server-ca", true, kOk},
      {"below-server-ca server-ca", false, kWrongUsage},
  };
  for (const auto& row : cases) {
    CAPTURE(row.sent);
    CAPTURE(row.peerIsServer);
    CHECK_EQ(RestrictedVerdict(std::string(row.sent), row.peerIsServer), row.verdict);
  }
}

TEST_CASE("a CA certifies only the names that its constraints permit, whether they are critical or not") {
  const struct {
    std::string_view sent;
    Status verdict;
  } cases[] = {
      {"corp-ca-www corp-ca", kOk},
      {"critical-corp-ca-www critical-corp-ca", kOk},
      {"corp-ca-victim corp-ca", kNameNotPermitted},
      {"critical-corp-ca-victim critical-corp-ca", kNameNotPermitted},
      {"corp-ca-upper corp-ca", kOk},
      {"corp-ca-lookalike corp-ca", kNameNotPermitted},
      {"corp-ca-excluded corp-ca", kNameNotPermitted},
      // It could stand for a name in the excluded subtree.
      {"corp-ca-wildcard corp-ca", kNameNotPermitted},
      {"corp-ca-address corp-ca", kOk},
      {"corp-ca-other-address corp-ca", kNameNotPermitted},
      // A form that the constraints name and we do not apply refuses; one that they do not name is free.
      {"corp-ca-mail corp-ca", kOk},
      {"mail-ca-www mail-ca", kOk},
      {"mail-ca-mail mail-ca", kNameNotPermitted},
      // An IPv4 address mapped into IPv6 reaches the IPv4 host, so an IPv4 subtree holds it too.
      {"no-ten-ca-ten no-ten-ca", kNameNotPermitted},
      {"no-ten-ca-mapped-ten no-ten-ca", kNameNotPermitted},
      {"no-ten-ca-ipv6 no-ten-ca", kOk},
      // Host names are matched to the common name of a leaf without dNSName entries, so it must be permitted too: here
      // "victim.test", "www.corp.test" and "corp-ca-address-only".
      {"victim.test corp-ca", kNameNotPermitted},
      {"www.corp.test corp-ca", kOk},
      {"corp-ca-address-only corp-ca", kNameNotPermitted},
  };
  for (const auto& row : cases) {
    CAPTURE(row.sent);
    CHECK_EQ(RestrictedVerdict(std::string(row.sent)), row.verdict);
  }
}

TEST_CASE("an RSA key shorter than 1024 bits is refused wherever it is in the chain") {
  CHECK_EQ(RestrictedVerdict("short-leaf"), kKeyTooShort);
  CHECK_EQ(RestrictedVerdict("below-short-ca short-ca"), kKeyTooShort);
  CHECK_OK(RestrictedVerdict("below-server-ca server-ca"));
}

}  // namespace
}  // namespace tamble
