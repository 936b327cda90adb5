/*
 * Adapts the parser of each format to one signature and lists the resulting readers in tables for
 * the loader. A reader parses into local objects and touches the store only after that succeeded,
 * so input of another format leaves no entry behind. Tables for input without PEM armour are tried
 * in order, while PEM readers are found by label. A plain failure lets the loader go on; setting
 * `endsLoad`, usually with a text, makes the failure final.
 */
#include "cert/store/store_readers.h"

#include "cert/keys/pem.h"
#include "cert/keys/pkcs8.h"
#include "cert/ssh/ppk.h"
#include "cert/ssh/ssh_keys.h"
#include "cert/store/jwk.h"
#include "cert/store/p7b_content.h"
#include "cert/store/pfx_content.h"
#include "cert/store/security_key.h"
#include "cert/store/xml_key_values.h"
#include "crypto/crypto_status.h"
#include "crypto/kdf/kdf_costs.h"
#include "framework/table_lookup.h"

namespace tamble {
namespace {

using Kind = CertStoreEntry::Kind;

Status ReadCertificate(StoreInput& input) {
  X509Certificate certificate;
  TRY(ParseX509Certificate(input.bytes, certificate));
  return input.store.AddCertificate(certificate);
}

constexpr std::string_view kDamagedKeyText =
    "The certificate store could not be opened (The private key is damaged: its parts do not belong together).";

/// A cost above its ceiling ends the load, with the format's own failure.
Status RefuseCost(StoreInput& input, Status status, Status formatFailure) {
  // Other statuses pass through unchanged, kOk included, so callers can wrap the parser's result
  // in this and TRY it.
  if (status != kKdfCostTooHigh) return status;
  input.endsLoad = true;
  input.errorText = kKdfCostTooHighText;
  return formatFailure;
}

// The label decides about encryption, not the bytes: the two functions below fix the flag for
// their labels.
Status ReadPkcs8(StoreInput& input, bool encrypted) {
  KeyStore key;
  const Status status = ReadPrivateKeyInfo(
      key, input.bytes, {.encrypted = encrypted, .password = input.password, .budget = input.kdfBudget});
  TRY(RefuseCost(input, status, kBadKeyFormat));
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
  // `kParts` names the member that `kRead` fills: for an EC key, ReadEcPrivateKey writes to
  // `key.ec`. The type is set here because the parser sees only that member.
  KeyStore key{.type = kType};
  TRY(kRead(input.bytes, key.*kParts));
  return input.store.AddKey(key);
}

/// Some writers put PKCS #8 under the label of PKCS #1.
Status ReadRsaPrivateKey(StoreInput& input) {
  const Status status = ReadParts<KeyType::kRsa, &KeyStore::rsa, ReadRsaPkcs1PrivateKey>(input);
  // The second attempt expects encryption exactly when there is a password. If it fails as well,
  // the PKCS #1 failure is returned, though a cost above its ceiling still ends the load through
  // `input`.
  return status.Ok() || ReadPkcs8(input, !input.password.empty()).Ok() ? kOk : status;
}

/// One entry of several certificates, and perhaps the key of the first.
Status AddCollection(CertStore& store, Kind kind, X509CertificateList certificates, const KeyStore* key = nullptr) {
  CertStoreEntry* entry = store.AddEntry(kind);
  // Null means that the entry could not be allocated.
  if (entry == nullptr) return kOutOfMemory;
  entry->certificates = std::move(certificates);
  return key != nullptr ? entry->keys.AppendCopy(*key) : kOk;
}

Status ReadPkcs7(StoreInput& input) {
  P7bContent p7b;
  TRY(ReadP7b(input.bytes, p7b));
  // Sorted while still local, so a failure here adds no entry.
  TRY(p7b.OrderByIssuer());
  return AddCollection(input.store, Kind::kP7b, std::move(p7b.certificates));
}

Status ReadXml(StoreInput& input) {
  X509CertificateList certificates;
  KeyStoreList keys;
  TRY(ReadXmlKeyValues(AsText(input.bytes), certificates, keys));
  // Each certificate and each key becomes an entry of its own; nothing here ties them together.
  for (const X509Certificate& certificate : certificates) TRY(input.store.AddCertificate(certificate));
  for (const KeyStore& key : keys) TRY(input.store.AddKey(key));
  return kOk;
}

Status ReadPuttyKey(StoreInput& input) {
  KeyStore key;
  const Status status = ReadPpk(key, AsText(input.bytes), input.password, input.errorText, input.kdfBudget);
  // A text from ReadPpk, or a FIPS refusal, makes the failure final. Without either, the input may
  // be another format and the JWK reader gets its turn. The loader looks at the flag only after a
  // failure, so it does no harm on success.
  input.endsLoad = !input.errorText.empty() || status == kRefusedInFipsMode;
  return status.Ok() ? input.store.AddKey(key) : status;
}

Status ReadJsonWebKey(StoreInput& input) {
  JwkSet set;
  TRY(ReadJwk(set, AsText(input.bytes)));
  // The certificates and the key share one entry. The key is copied into it, as `set` ends with
  // this function.
  return AddCollection(input.store, Kind::kJwkSet, std::move(set.certificates), &set.key);
}

Status ReadSshPublic(StoreInput& input) {
  KeyStore key;
  TRY(ReadSshPublicKey(input.bytes, key));
  return input.store.AddKey(key);
}

Status ReadOpenSshKey(StoreInput& input) {
  KeyStore key;
  // The cost failure comes out as kBadKeyFile here, where PKCS #8 uses kBadKeyFormat.
  TRY(RefuseCost(input, ReadOpenSshPrivateKey(key, input.bytes, input.password, input.kdfBudget), kBadKeyFile));
  return input.store.AddKey(key);
}

Status ReadSshComKey(StoreInput& input) {
  KeyStore key;
  TRY(ReadSshComPrivateKey(key, input.bytes, input.password));
  return input.store.AddKey(key);
}

Status ReadSecurityKey(StoreInput& input) {
  // Set before any work, so whatever fails below ends the load.
  input.endsLoad = true;
  SecurityKeyCertificate token;
  // Needs the whole text, because the library's path is on the line before the block and
  // `input.bytes` is only the block's body.
  TRY(ReadSecurityKeyBlock(token, input.wholeText));
  return AddCollection(input.store, Kind::kSecurityKey, std::move(token.certificates), &token.key);
}

using enum StoreContent;
using enum StoreType;

constexpr StoreFormat kP7bFormat{kP7bData, kP7bFile};

// The order matters: the first to add an entry wins, and the loader's final message depends on the
// first failure.
constexpr StoreReader kBinaryReaders[] = {
    {{}, "binary ASN.1 input data as PFX certificate", {kPfxData, kPfxFile}, ReadPfxIntoStore},
    {{}, "binary ASN.1 input data as X509 certificate", kPemFormat, ReadCertificate, kCertificate},
    {{}, "binary ASN.1 input data as P7B certificate", kP7bFormat, ReadPkcs7, kCertificates},
};

// Tried after the binary readers, on the original characters rather than the decoded Base64.
constexpr StoreReader kTextReaders[] = {
    {{}, "ASCII input data as XML", {kXmlData, kXmlFile}, ReadXml},
    {{}, "ASCII input data as PPK", {kPpkData, kPpkFile}, ReadPuttyKey},
    {{}, "ASCII input data as JWK", {kJwkData, kJwkFile}, ReadJsonWebKey},
};

// Kept out of the tables because the loader may run it once for each line.
constexpr StoreReader kSshLineReader{
    {}, "ASCII input data as Openssh public key", {kSshPublicKeyData, kSshPublicKeyFile}, ReadSshPublic};

// A final `true` passes the body on without regard to a DEK-Info header; the older RSA, DSA and EC
// private key labels go without it, since their bodies may be encrypted that way. Only rows with
// kPrivateKey can supply the key that the loader joins to a certificate, so an OPENSSH key next to
// a certificate stays a separate entry.
constexpr StoreReader kPemReaders[] = {
    {kCertificateLabel, "PEM(CERTIFICATE) as X509 certificate", kPemFormat, ReadCertificate, kCertificate, true},
    {"PKCS7", "PEM(PKCS7) as P7B certificate", kP7bFormat, ReadPkcs7, kCertificates, true},
    {"PKCS #7 SIGNED DATA", "PEM(PKCS7) as P7B certificate", kP7bFormat, ReadPkcs7, kCertificates, true},
    {kPrivateKeyLabel, "PEM(PRIVATE KEY) as KeyStore", kPemFormat, ReadPlainPkcs8, kPrivateKey, true},
    {"ENCRYPTED PRIVATE KEY", "PEM(PRIVATE KEY) as KeyStore", kPemFormat, ReadEncryptedPkcs8, kPrivateKey, true},
    {kPublicKeyLabel, "PEM(PUBLIC KEY) as KeyStore", kPemFormat, ReadPublicKey, kOther, true},
    {"SSH2 ENCRYPTED PRIVATE KEY", "PEM(SSH2 ENCRYPTED PRIVATE KEY) as KeyStore", kPemFormat, ReadSshComKey, kOther,
     true},
    {"SSH2 PUBLIC KEY", "PEM(SSH2 PUBLIC KEY) as KeyStore", kPemFormat, ReadSshPublic, kOther, true},
    {"OPENSSH PRIVATE KEY", "PEM(OPENSSH PRIVATE KEY) as KeyStore", kPemFormat, ReadOpenSshKey, kOther, true},
    {"RSA PRIVATE KEY", "PEM(RSA PRIVATE KEY) as KeyStore", kPemFormat, ReadRsaPrivateKey, kPrivateKey},
    {"DSA PRIVATE KEY", "PEM(DSA PRIVATE KEY) as KeyStore", kPemFormat,
     ReadParts<KeyType::kDsa, &KeyStore::dsa, ReadDsaPrivateKey>, kPrivateKey},
    {"EC PRIVATE KEY", "PEM(EC PRIVATE KEY) as KeyStore", kPemFormat,
     ReadParts<KeyType::kEc, &KeyStore::ec, ReadEcPrivateKey>, kPrivateKey},
    {"RSA PUBLIC KEY", "PEM(RSA PUBLIC KEY) as KeyStore", kPemFormat,
     ReadParts<KeyType::kRsa, &KeyStore::rsa, ReadRsaPkcs1PublicKey>},
    {"DSA PUBLIC KEY", "PEM(DSA PUBLIC KEY) as KeyStore", kPemFormat,
     ReadParts<KeyType::kDsa, &KeyStore::dsa, ReadDsaPublicKey>},
    {kSecurityKeyLabel, "PEM(SECURITY KEY) as PKCS#11 Certificate", {kSecurityKey, kSecurityKey}, ReadSecurityKey},
};

}  // namespace

std::span<const StoreReader> BinaryStoreReaders() { return kBinaryReaders; }
std::span<const StoreReader> TextStoreReaders() { return kTextReaders; }
const StoreReader& SshPublicKeyLineReader() { return kSshLineReader; }

// Null for an unknown label, whose block the loader then logs and skips.
const StoreReader* FindPemStoreReader(std::string_view label) {
  return FindRow(kPemReaders, &StoreReader::label, label);
}

// Does not remove anything from the store: the loader drops the entries, and ReadPfxIntoStore
// calls this before adding one.
Status RefuseDamagedKey(StoreInput& input, const KeyStore& key) {
  const Status status = key.CheckPrivateParts();
  if (status.Ok()) return kOk;
  input.endsLoad = true;
  input.errorText = kDamagedKeyText;
  return status;
}

Status ReadPfxIntoStore(StoreInput& input) {
  PfxContent pfx;
  const Status status = pfx.Parse(input.bytes, input.password, input.kdfBudget);
  if (status.Ok()) {
    // The store keeps only the keys of the certificates, but Windows imports the file as it is, and may tie a
    // certificate to another of its keys.
    for (const KeyEntry& entry : pfx.keys) TRY(RefuseDamagedKey(input, entry.key));
    return input.store.AddPfx(pfx, input.bytes);
  }
  // The format's own failure is kStoreNotOpened here, and RefuseCost supplies the text.
  if (status == kKdfCostTooHigh) return RefuseCost(input, status, kStoreNotOpened);
  // Other failures may only mean that this is no PKCS #12 file, so the certificate and PKCS #7
  // readers still get to try it.
  if (status != kWrongPassword && status != kRefusedInFipsMode) return status;

  // Getting as far as decryption shows that the format was right, so no other reader is worth
  // trying.
  input.endsLoad = true;
  input.errorText =
      status == kWrongPassword ? "The certificate store could not be opened (Wrong password)." : kStoreFipsText;
  // Callers see a wrong password as kStoreNotOpened and can tell it only by the text, while a FIPS
  // refusal keeps its status.
  return status == kWrongPassword ? kStoreNotOpened : status;
}

}  // namespace tamble
