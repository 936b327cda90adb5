#pragma once

// The files that make_fixtures.sh wrote.

#include "cert/store/cert_store.h"
#include "framework/base64.h"
#include "framework/file_handle.h"
#include "support/test.h"

namespace tamble {

inline constexpr std::string_view kFixturePassword = "secret";
inline const std::string kKeyTypes[] = {"rsa", "dsa", "ec", "ed25519", "ed448"};

inline std::string FixturePath(const std::string& name) { return TAMBLE_CERT_FIXTURES "/" + name; }

inline std::string Fixture(const std::string& name) {
  ByteBuffer contents;
  REQUIRE_OK(ReadFileToBuffer(FixturePath(name), contents));
  return std::string(contents.Text());
}

inline std::string Base64Of(std::string_view bytes) {
  ByteBuffer text;
  REQUIRE_OK(AppendBase64(text, AsBytes(bytes), {.lineLength = 76}));
  return std::string(text.Text());
}

/// The text with the first `part`, which must be there, replaced.
inline std::string Replaced(std::string text, std::string_view part, std::string_view replacement) {
  REQUIRE(Contains(text, part));
  return text.replace(text.find(part), part.size(), replacement);
}

inline std::string DerElement(uint8_t tag, std::string_view content) {
  DerWriter writer;
  REQUIRE_OK(DerAppendElement(writer, AsBytes(content), tag));
  return std::string(writer.output.Text());
}

inline CertStore StoreOf(std::string_view contents) {
  CertStore store;
  REQUIRE_OK(store.Load(AsBytes(contents), {.password = kFixturePassword}));
  REQUIRE_FALSE(store.entries.IsEmpty());
  return store;
}

inline KeyStore FixtureKey(const std::string& name) {
  KeyStore key;
  REQUIRE_OK(key.CopyFrom(*StoreOf(Fixture(name)).CurrentKey()));
  return key;
}

inline X509Certificate FixtureCertificate(const std::string& name) {
  X509Certificate certificate;
  REQUIRE_OK(ParseX509Certificate(AsBytes(Fixture(name)), certificate));
  return certificate;
}

/// Checks that the two are the halves of one key, and that the private half works.
inline void CheckKeyPair(const KeyStore& key, const KeyStore& publicKey) {
  KeyStore exported;
  ByteBuffer signature;
  REQUIRE_OK(key.ExportPublicKey(exported));
  CHECK(exported.Equals(publicKey));
  REQUIRE_OK(key.SignMessage(AsBytes("message"), {"SHA256"}, signature));
  CHECK_OK(publicKey.VerifyMessage(signature, AsBytes("message"), {"SHA256"}));
}

inline std::string_view AttributeOf(const KeyStore& key, std::string_view name) {
  return key.attributeValues.At(key.attributeNames.IndexOf(name));
}

inline Status VerifySignatureOf(const X509Certificate& certificate, const KeyStore& issuerKey) {
  return VerifyWithKeyStore(issuerKey, certificate.signature, certificate.tbsDer, certificate.signatureAlgorithm);
}

}  // namespace tamble
