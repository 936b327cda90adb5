#include "cert/store/store_readers.h"

#include "cert/keys/pem.h"
#include "cert/keys/pkcs8.h"
#include "cert/store/pfx_content.h"
#include "crypto/crypto_status.h"

namespace tamble {
namespace {

Status ReadCertificate(StoreInput& input) {
  X509Certificate certificate;
  TRY(ParseX509Certificate(input.bytes, certificate));
  return input.store.AddCertificate(certificate);
}

Status ReadPkcs8(StoreInput& input, bool encrypted) {
  KeyStore key;
  TRY(ReadPrivateKeyInfo(key, input.bytes, {.encrypted = encrypted, .password = input.password}));
  return input.store.AddKey(key);
}

Status ReadPlainPkcs8(StoreInput& input) { return ReadPkcs8(input, false); }
Status ReadEncryptedPkcs8(StoreInput& input) { return ReadPkcs8(input, true); }

Status ReadPublicKey(StoreInput& input) {
  KeyStore key;
  TRY(ReadPublicKeyInfo(key, input.bytes));
  return input.store.AddKey(key);
}

/// A format that holds the parts of one type of key.
template <KeyType kType, auto kParts, auto kRead>
Status ReadParts(StoreInput& input) {
  KeyStore key{.type = kType};
  TRY(kRead(input.bytes, key.*kParts));
  return input.store.AddKey(key);
}

/// Some writers put PKCS #8 under the label of PKCS #1.
Status ReadRsaPrivateKey(StoreInput& input) {
  const Status status = ReadParts<KeyType::kRsa, &KeyStore::rsa, ReadRsaPkcs1PrivateKey>(input);
  return status.Ok() || ReadPkcs8(input, !input.password.empty()).Ok() ? kOk : status;
}

// Not built yet: PKCS #7, XML key values, PuTTY keys, JSON Web Keys, SSH keys and security-key blocks.
Status NotBuiltYet(StoreInput&) { return kStoreNotOpened; }

using enum StoreContent;
using enum StoreType;

constexpr StoreFormat kP7bFormat{kP7bData, kP7bFile};

constexpr StoreReader kBinaryReaders[] = {
    {{}, "binary ASN.1 input data as PFX certificate", {kPfxData, kPfxFile}, ReadPfxIntoStore},
    {{}, "binary ASN.1 input data as X509 certificate", kPemFormat, ReadCertificate, kCertificate},
    {{}, "binary ASN.1 input data as P7B certificate", kP7bFormat, NotBuiltYet, kCertificates},
};

constexpr StoreReader kTextReaders[] = {
    {{}, "ASCII input data as XML", {kXmlData, kXmlFile}, NotBuiltYet},
    {{}, "ASCII input data as PPK", {kPpkData, kPpkFile}, NotBuiltYet},
    {{}, "ASCII input data as JWK", {kJwkData, kJwkFile}, NotBuiltYet},
};

constexpr StoreReader kSshLineReader{
    {}, "ASCII input data as Openssh public key", {kSshPublicKeyData, kSshPublicKeyFile}, NotBuiltYet};

constexpr StoreReader kPemReaders[] = {
    {kCertificateLabel, "PEM(CERTIFICATE) as X509 certificate", kPemFormat, ReadCertificate, kCertificate, true},
    {"PKCS7", "PEM(PKCS7) as P7B certificate", kP7bFormat, NotBuiltYet, kCertificates, true},
    {"PKCS #7 SIGNED DATA", "PEM(PKCS7) as P7B certificate", kP7bFormat, NotBuiltYet, kCertificates, true},
    {kPrivateKeyLabel, "PEM(PRIVATE KEY) as KeyStore", kPemFormat, ReadPlainPkcs8, kPrivateKey, true},
    {"ENCRYPTED PRIVATE KEY", "PEM(PRIVATE KEY) as KeyStore", kPemFormat, ReadEncryptedPkcs8, kPrivateKey, true},
    {kPublicKeyLabel, "PEM(PUBLIC KEY) as KeyStore", kPemFormat, ReadPublicKey, kOther, true},
    {"SSH2 ENCRYPTED PRIVATE KEY", "PEM(SSH2 ENCRYPTED PRIVATE KEY) as KeyStore", kPemFormat, NotBuiltYet, kOther,
     true},
    {"SSH2 PUBLIC KEY", "PEM(SSH2 PUBLIC KEY) as KeyStore", kPemFormat, NotBuiltYet, kOther, true},
    {"OPENSSH PRIVATE KEY", "PEM(OPENSSH PRIVATE KEY) as KeyStore", kPemFormat, NotBuiltYet, kOther, true},
    {"RSA PRIVATE KEY", "PEM(RSA PRIVATE KEY) as KeyStore", kPemFormat, ReadRsaPrivateKey, kPrivateKey},
    {"DSA PRIVATE KEY", "PEM(DSA PRIVATE KEY) as KeyStore", kPemFormat,
     ReadParts<KeyType::kDsa, &KeyStore::dsa, ReadDsaPrivateKey>, kPrivateKey},
    {"EC PRIVATE KEY", "PEM(EC PRIVATE KEY) as KeyStore", kPemFormat,
     ReadParts<KeyType::kEc, &KeyStore::ec, ReadEcPrivateKey>, kPrivateKey},
    {"RSA PUBLIC KEY", "PEM(RSA PUBLIC KEY) as KeyStore", kPemFormat,
     ReadParts<KeyType::kRsa, &KeyStore::rsa, ReadRsaPkcs1PublicKey>},
    {"DSA PUBLIC KEY", "PEM(DSA PUBLIC KEY) as KeyStore", kPemFormat,
     ReadParts<KeyType::kDsa, &KeyStore::dsa, ReadDsaPublicKey>},
    {"SECURITY KEY", "PEM(SECURITY KEY) as PKCS#11 Certificate", {kSecurityKey, kSecurityKey}, NotBuiltYet},
};

}  // namespace

std::span<const StoreReader> BinaryStoreReaders() { return kBinaryReaders; }
std::span<const StoreReader> TextStoreReaders() { return kTextReaders; }
const StoreReader& SshPublicKeyLineReader() { return kSshLineReader; }

const StoreReader* FindPemStoreReader(std::string_view label) {
  for (const StoreReader& reader : kPemReaders) {
    if (reader.label == label) return &reader;
  }
  return nullptr;
}

Status ReadPfxIntoStore(StoreInput& input) {
  PfxContent pfx;
  const Status status = pfx.Parse(input.bytes, input.password);
  if (status.Ok()) return input.store.AddPfx(pfx, input.bytes);
  if (status != kWrongPassword && status != kRefusedInFipsMode) return status;

  input.endsLoad = true;
  input.errorText =
      status == kWrongPassword ? "The certificate store could not be opened (Wrong password)." : kStoreFipsText;
  return status == kWrongPassword ? kStoreNotOpened : status;
}

}  // namespace tamble
