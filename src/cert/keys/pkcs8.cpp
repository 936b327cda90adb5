#include "cert/keys/pkcs8.h"

#include "cert/der/asn1_node.h"
#include "cert/der/oids.h"
#include "cert/keys/key_readers.h"
#include "cert/keys/pbes2.h"
#include "cert/keys/pem.h"
#include "cert/keys/pem_body.h"
#include "crypto/kdf/kdf_costs.h"
#include "framework/base64.h"

namespace tamble {
namespace {

struct Pbes1Scheme {
  std::string_view oid;
  std::string_view cipher;
  std::string_view digest;
};

constexpr Pbes1Scheme kPbes1Schemes[] = {
    {"1.2.840.113549.1.5.1", "DES-CBC", "MD2"},   {"1.2.840.113549.1.5.4", "RC2-CBC", "MD2"},
    {"1.2.840.113549.1.5.3", "DES-CBC", "MD5"},   {"1.2.840.113549.1.5.6", "RC2-CBC", "MD5"},
    {"1.2.840.113549.1.5.10", "DES-CBC", "SHA1"}, {"1.2.840.113549.1.5.11", "RC2-CBC", "SHA1"},
};

Status ReadEncryption(const AlgorithmIdentifier& algorithm, PemEncryption& encryption) {
  if (algorithm.oid.Equals(oid::kPbes2)) return ReadPbes2Parameters(algorithm.parameters, encryption);
  for (const Pbes1Scheme& scheme : kPbes1Schemes) {
    if (!algorithm.oid.Equals(scheme.oid)) continue;
    encryption.cipher = scheme.cipher;
    encryption.digest = scheme.digest;
    Asn1Node parameters;
    TRY(parameters.Parse(algorithm.parameters));
    TRY(parameters.Child(0).ReadContent(encryption.salt));
    return parameters.Child(1).ReadInteger(encryption.iterations);
  }
  return kBadKeyFormat;
}

Status Decrypt(ByteView der, std::string_view password, KdfBudget* budget, ByteBufferBase& out) {
  Asn1Node fields;
  AlgorithmIdentifier algorithm;
  PemEncryption encryption{.password = password, .budget = budget};
  TRY(fields.Parse(der, 2));
  TRY(ReadAlgorithmIdentifier(fields.Child(0).Bytes(), algorithm));
  TRY(ReadEncryption(algorithm, encryption));
  return DecryptWithPasswordInto(fields.Child(1).Content(), encryption, out);
}

}  // namespace

Status DecryptPkcs8PrivateKey(ByteBufferBase& out, ByteView der, std::string_view password, KdfBudget* budget) {
  const Status status = Decrypt(der, password, budget, out);
  return status.Ok() || status == kKdfCostTooHigh ? status : kBadKeyFormat;
}

Status ReadPrivateKeyInfo(KeyStore& key, ByteView bytes, const PrivateKeyWrapping& wrapping) {
  SecureByteBuffer der;
  TRY(der.Assign(bytes));
  if (wrapping.base64) TRY(Base64DecodeInPlace(der));
  if (wrapping.encrypted) TRY(DecryptPkcs8PrivateKey(der, der, wrapping.password, wrapping.budget));
  KeyEntry entry;
  TRY(DecodePrivateKeyInfo(der, entry));
  key = std::move(entry.key);
  return kOk;
}

Status ReadPemKeyInfo(KeyStore& key, std::string_view text) {
  const bool isPrivate = Contains(text, kPrivateKeyLabel);
  SecureByteBuffer der;
  TRY(PemDecodeBlock(text, isPrivate ? kPrivateKeyLabel : kPublicKeyLabel, der));
  return isPrivate ? ReadPrivateKeyInfo(key, der) : ReadPublicKeyInfo(key, der);
}

}  // namespace tamble
