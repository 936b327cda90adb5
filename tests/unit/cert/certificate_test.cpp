/*
 * Exercises a certificate object through its life: loading from files or memory, choosing an entry
 * by subject, replacing the store, and signing, verifying and decrypting. Several tests reuse one
 * object on purpose, to show what a later load keeps and what a failed one clears. The key tests
 * pair an owner with a peer built from the owner's encoded certificate, which carries the public
 * half only.
 */
#include "cert/certificate.h"

#include "fixtures.h"
#include "pk/key_component.h"
#include "pk/pk_status.h"

namespace tamble {
namespace {

const ByteView kMessage = AsBytes("message");

TEST_CASE("a Certificate loads from a file or from data of the configured type") {
  using enum StoreType;
  const std::string file = FixturePath("two-certificates.pfx");
  const std::string data = Fixture("two-certificates.pfx");
  const struct {
    // A reference into the two strings above, which therefore have to outlive the table.
    const std::string& store;
    StoreType type;
    const char* subject;
    Status status;
    const char* text;
  } cases[] = {
      {file, kPfxFile, "*", kOk, "O=Tests, CN=rsa"},
      {file, kAuto, "CN=ec", kOk, "O=Tests, CN=ec"},
      {data, kPfxData, "", kOk, "O=Tests, CN=rsa"},
      {data, kPfxData, "CN=nobody", kCertificateNotFound, "Cannot find specified certificate."},
      {data, kPemData, "*", kStoreNotOpened, "The certificate store could not be opened (0x80092002)."},
      {file, kPfxData, "*", kStoreNotOpened, "The certificate store could not be opened (0x2)."},
  };
  // Shared by all rows, so a failing row must also clear the certificate that an earlier row
  // loaded.
  Certificate certificate;
  for (const auto& row : cases) {
    // The pointer difference is the row's index, which names the row when a check fails.
    CAPTURE(&row - cases);
    CHECK_EQ(certificate.SetStore(AsBytes(row.store), kFixturePassword, row.subject, row.type), row.status);
    CHECK_EQ(row.status.Ok() ? certificate.Subject() : certificate.ErrorText(), row.text);
    CHECK_EQ(certificate.GetEncoded().empty(), row.status.Failed());
  }
}

TEST_CASE("Load looks in the present store before it replaces it") {
  Certificate certificate;
  REQUIRE_OK(
      certificate.SetStore(AsBytes(Fixture("two-certificates.pfx")), kFixturePassword, "ec", StoreType::kPfxData));
  // Empty input succeeds and leaves the selected certificate in place, as the EC algorithm shows.
  CHECK_OK(certificate.Load({}));
  CHECK_EQ(certificate.PublicKeyAlgorithm(), "IdEcPublicKey");

  // Only the certificate is passed in, yet a private key is there afterwards: it comes from the
  // PFX store, where the same certificate was found.
  CHECK_OK(certificate.Load(AsBytes(Fixture("rsa.crt"))));
  CHECK(certificate.Store().CurrentHasPrivateKey());

  // This certificate is not in the PFX store, so the store is replaced, and its type and password
  // go with it.
  CHECK_OK(certificate.Load(AsBytes(Fixture("server.der"))));
  CHECK_EQ(certificate.GetStoreType(), StoreType::kPemData);
  CHECK_EQ(certificate.StorePassword(), "");
  CHECK_EQ(certificate.SignatureAlgorithm(), "ECDSA_SHA256");
  ByteBuffer text;
  CHECK_OK(certificate.SubjectAltNames(text, true));
  CHECK_EQ(text.Text(), "dns:d,ip:10.0.0.1,email:e@x,uri:http://u/");

  // Load takes contents, not a path, so the path's own text is what fails to open.
  CHECK_EQ(certificate.Load(AsBytes(FixturePath("rsa.crt"))), kStoreNotOpened);
  CHECK_EQ(certificate.Load(AsBytes(Fixture("dsa.params"))), kCertificateNotFound);
}

TEST_CASE("LoadEncoded takes one DER certificate and nothing else") {
  Certificate certificate;
  for (const std::string& bytes :
       {Fixture("rsa.crt"), Fixture("rsa.plain.pfx"), Fixture("rsa.der") + Fixture("ec.crt")}) {
    // A good certificate is loaded first in each round, so that kNone below proves the failed load
    // cleared it.
    REQUIRE_OK(certificate.LoadEncoded(AsBytes(Fixture("ec.der"))));
    CHECK_EQ(AsText(certificate.GetEncoded()), Fixture("ec.der"));
    CHECK(certificate.LoadEncoded(AsBytes(bytes)).Failed());
    CHECK_EQ(certificate.KeyType(), KeyType::kNone);
  }
}

TEST_CASE("a Certificate signs and decrypts with its private key") {
  Certificate own;
  ByteBuffer out;
  CHECK_EQ(own.SignData(kMessage, {"SHA256"}, out), kNoKey);
  CHECK_EQ(own.VerifySignature({}, kMessage, {"SHA256"}), kNoKey);
  {
    // Destroyed before the copy is used, so the copy has to work without its source.
    Certificate original;
    REQUIRE_OK(original.Load(AsBytes(Fixture("rsa.crt") + Fixture("rsa.key"))));
    REQUIRE_OK(own.CopyFrom(original));
  }
  Certificate peer;
  REQUIRE_OK(peer.LoadEncoded(own.GetEncoded()));

  const SignatureScheme pss{.hashName = "SHA256", .usePss = true};
  REQUIRE_OK(own.SignData(kMessage, pss, out));
  CHECK_OK(peer.VerifySignature(out, kMessage, pss));
  // The signature is sound but was made with PSS padding, so checking it without PSS fails.
  CHECK_EQ(peer.VerifySignature(out, kMessage, {"SHA256"}), kFailed);
  CHECK_EQ(peer.SignData(kMessage, pss, out), kRsaNoPrivateKey);

  RsaKeyParts parts;
  KeyComponent sender;
  ByteBuffer ciphertext;
  REQUIRE_OK(own.GetRsaPublicKey(parts));
  CHECK_FALSE(parts.HasPrivateKey());
  // The certificate's exported public half encrypts here, so decrypting below proves that both
  // halves belong together.
  REQUIRE_OK(sender.SetRsaKey(parts));
  REQUIRE_OK(sender.RsaEncrypt(kMessage, {}, ciphertext));
  // Emptied so that the comparison below cannot rest on bytes left over from signing.
  out.Clear();
  CHECK_OK(own.RsaDecrypt(ciphertext, out));
  CHECK(out.Equals(kMessage));
  CHECK_EQ(peer.RsaDecrypt(ciphertext, out), kRsaNoPrivateKey);
}

TEST_CASE("an RSASSA-PSS key is the private key of its certificate") {
  Certificate own;
  REQUIRE_OK(own.Load(AsBytes(Fixture("rsa-pss.crt") + Fixture("rsa-pss.key"))));
  CHECK(own.HasPrivateKey());
  Certificate peer;
  REQUIRE_OK(peer.LoadEncoded(own.GetEncoded()));
  CHECK_FALSE(peer.HasPrivateKey());

  const SignatureScheme pss{.hashName = "SHA256", .usePss = true};
  ByteBuffer out;
  REQUIRE_OK(own.SignData(kMessage, pss, out));
  CHECK_OK(peer.VerifySignature(out, kMessage, pss));
}

TEST_CASE("a bare key is shown in a placeholder certificate") {
  for (const char* name : {"ed25519.key", "ed25519.pub"}) {
    Certificate certificate;
    ByteBuffer pem;
    REQUIRE_OK(certificate.Load(AsBytes(Fixture(name))));
    REQUIRE_OK(certificate.GetPem(pem));
    // The PEM text is parsed again, so the checks see what a reader of it would get. Both the
    // private and the public key file must yield the same public key.
    const CertStore shown = StoreOf(pem.Text());
    CHECK_EQ(shown.CurrentCertificate()->tbs.subject.Text(), "CN=pem_cert");
    CHECK(shown.CurrentKey()->Equals(FixtureKey("ed25519.pub")));
  }
}

}  // namespace
}  // namespace tamble
