#pragma once

// The files that make_fixtures.sh wrote.

#include "cert/store/cert_store.h"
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

inline Status VerifySignatureOf(const X509Certificate& certificate, const KeyStore& issuerKey) {
  return VerifyWithKeyStore(issuerKey, certificate.signature, certificate.tbsDer, certificate.signatureAlgorithm);
}

}  // namespace tamble
