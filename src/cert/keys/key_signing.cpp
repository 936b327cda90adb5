/*
 * Signs and verifies with the key in a KeyStore. Each operation loads a completed copy of the key
 * into a fresh KeyComponent through LoadKey and then calls the function for its algorithm. Whole
 * messages are hashed first and passed to the hash methods, except for EdDSA, which gets the
 * message itself. The two free functions at the end build the SignatureScheme for their callers,
 * the verifying one from an AlgorithmIdentifier.
 */
#include "cert/der/algorithm_identifier.h"
#include "cert/der/oid_names.h"
#include "cert/der/oids.h"
#include "cert/keys/key_store.h"
#include "crypto/crypto_status.h"
#include "pk/ec/ec_status.h"
#include "pk/key_component.h"
#include "pk/pk_status.h"

namespace tamble {
namespace {

enum class Use { kSign, kVerify };

constexpr int32_t kPssTrailerFieldBc = 1;

// The stored key is not changed: the export functions fill local parts and complete them there.
// For verifying, the private numbers are left out of the holder even when the key has them.
Status LoadKey(const KeyStore& key, Use use, KeyComponent& holder) {
  const bool publicOnly = use == Use::kVerify;
  const bool lacksPrivateKey = use == Use::kSign && !key.HasPrivateKey();
  if (key.type == KeyType::kRsa) {
    if (lacksPrivateKey) return kRsaNoPrivateKey;
    RsaKeyParts parts;
    TRY(key.ExportRsaKeyParts(parts, publicOnly));
    if (use == Use::kSign) TRY(parts.NormalizeLengths());
    return holder.SetRsaKey(parts);
  }
  if (key.type == KeyType::kDsa) {
    DsaKeyParts parts;
    TRY(key.ExportDsaKeyParts(parts, publicOnly));
    return holder.SetDsaKey(parts);
  }
  // What remains here is kEc, kEdDsa or kNone. SignHash and VerifyHash do not test for kNone
  // themselves and rely on this line for their kNoKey.
  if (!key.IsEllipticCurve()) return kNoKey;
  if (lacksPrivateKey) return kEcNoPrivateKey;
  EcKeyParts parts;
  TRY(key.ExportEcKeyParts(parts, publicOnly));
  return holder.SetEcKey(parts);
}

// The der flag is left out, since an RSA signature has no r and s to arrange.
RsaSignatureScheme ForRsa(const SignatureScheme& scheme) {
  return {.hashName = scheme.hashName,
          .usePss = scheme.usePss,
          .saltLength = scheme.saltLength,
          .mgf1HashName = scheme.mgf1HashName};
}

std::string_view HashOfAlgorithm(const AlgorithmIdentifier& algorithm, KeyType type) {
  // For DSA, an OID other than the SHA-256 one counts as SHA-1.
  if (type == KeyType::kDsa) return algorithm.oid.Equals(oid::kDsaWithSha256) ? "SHA256" : "SHA1";
  // The PSS OID names just the scheme, so its hash comes from the parameters. Other OIDs name the
  // hash themselves.
  const bool pss = type == KeyType::kRsa && algorithm.pss;
  return SignatureOidToHashName(pss ? algorithm.pss->hashOid.Text() : algorithm.oid.Text());
}

}  // namespace

Status KeyStore::SignHash(ByteView hash, const SignatureScheme& scheme, ByteBuffer& signature) const {
  // EdDSA does its own hashing over the whole message, so a ready-made hash cannot be signed; use
  // SignMessage.
  if (type == KeyType::kEdDsa) return kUnsupportedCurve;
  KeyComponent holder;
  TRY(LoadKey(*this, Use::kSign, holder));
  switch (type) {
    case KeyType::kRsa: return holder.RsaSignHash(hash, ForRsa(scheme), signature);
    case KeyType::kDsa: return holder.DsaSignHash(hash, signature, scheme.der);
    // Just kEc gets here: kEdDsa was turned away above, and LoadKey fails for kNone.
    default: return holder.EcdsaSignHash(hash, signature, scheme.der);
  }
}

Status KeyStore::SignMessage(ByteView message, const SignatureScheme& scheme, ByteBuffer& signature) const {
  // Tested before hashing, so that a missing key gives kNoKey and not a complaint about the hash
  // name.
  if (type == KeyType::kNone) return kNoKey;
  if (type != KeyType::kEdDsa) {
    ByteBuffer hash;
    TRY(HashOneShotByName(scheme.hashName, message, hash));
    return SignHash(hash, scheme, signature);
  }
  KeyComponent holder;
  TRY(LoadKey(*this, Use::kSign, holder));
  return holder.EdDsaSign(message, signature);
}

Status KeyStore::VerifyHash(ByteView signature, ByteView hash, const SignatureScheme& scheme) const {
  if (type == KeyType::kEdDsa) return kUnsupportedCurve;
  KeyComponent holder;
  TRY(LoadKey(*this, Use::kVerify, holder));
  bool valid = false;
  switch (type) {
    // The holder takes the hash first and the signature second, the reverse of this method's own
    // parameters. Both are ByteViews, so a mix-up would still compile.
    case KeyType::kRsa: TRY(holder.RsaVerifyHash(hash, signature, ForRsa(scheme), valid)); break;
    case KeyType::kDsa: TRY(holder.DsaVerifyHash(hash, signature, valid)); break;
    default: TRY(holder.EcdsaVerifyHash(hash, signature, valid));
  }
  // TRY has already returned the errors of the operation itself; kFailed here means that the check
  // ran and the signature did not match.
  return valid ? kOk : kFailed;
}

Status KeyStore::VerifyMessage(ByteView signature, ByteView message, const SignatureScheme& scheme) const {
  if (type == KeyType::kNone) return kNoKey;
  // scheme.hashName matters just for this branch; EdDSA ignores the scheme altogether.
  if (type != KeyType::kEdDsa) {
    ByteBuffer hash;
    TRY(HashOneShotByName(scheme.hashName, message, hash));
    return VerifyHash(signature, hash, scheme);
  }
  KeyComponent holder;
  TRY(LoadKey(*this, Use::kVerify, holder));
  bool valid = false;
  TRY(holder.EdDsaVerify(message, signature, valid));
  return valid ? kOk : kFailed;
}

Status SignWithKeyStore(ByteView data, std::string_view hashName, const KeyStore& key, ByteBuffer& signature) {
  // With der off, an ECDSA P-256 signature is 64 bytes, 32 for r and 32 for s. PSS stays off by
  // default, which gives RSA its PKCS #1 v1.5 form.
  return key.SignMessage(data, {.hashName = hashName, .der = false}, signature);
}

Status VerifyWithKeyStore(const KeyStore& key, ByteView signature, ByteView data,
                          const AlgorithmIdentifier& algorithm) {
  // A key without a type is kFailed here, not the kNoKey that VerifyMessage would give.
  if (key.type == KeyType::kNone) return kFailed;
  SignatureScheme scheme{.hashName = HashOfAlgorithm(algorithm, key.type)};
  // PSS parameters count for RSA keys alone. On this path the status of VerifyMessage is passed on
  // unchanged, while the PSS path below turns most failures into kFailed.
  if (key.type != KeyType::kRsa || !algorithm.pss) return key.VerifyMessage(signature, data, scheme);
  const PssParameters& pss = *algorithm.pss;
  // The one trailer defined is BC (RFC 8017, A.2.3). A salt is a number of bytes: inside the library a negative length
  // means the hash's own, which the parameters must not pick by accident.
  if (!pss.maskGenerationOid.Equals(oid::kMgf1) || pss.trailerField != kPssTrailerFieldBc) return kUnknownAlgorithm;
  if (pss.saltLength < 0) return kFailed;
  scheme.usePss = true;
  scheme.saltLength = pss.saltLength;
  // Parameters without a mask generation function mean MGF1 with SHA-1, whatever the signature's hash (RFC 4055, 3.1).
  scheme.mgf1HashName =
      pss.maskGenerationHashOid.IsEmpty() ? "SHA1" : SignatureOidToHashName(pss.maskGenerationHashOid.Text());
  // A mask or hash that cannot be made says so: it does not make a good signature bad.
  const Status status = key.VerifyMessage(signature, data, scheme);
  if (status == kUnknownAlgorithm || status == kNotOfferedByProvider) return status;
  return status.Ok() ? kOk : kFailed;
}

}  // namespace tamble
