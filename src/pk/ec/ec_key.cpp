/*
 * Guards one loaded key and routes each request to the ECDSA, EdDSA or key agreement functions.
 * The key's curve decides the path: the two EdDSA curves go through the ByCurve methods, while
 * other signing needs a ready key on a known curve. Key agreement first checks the cheap
 * conditions, then computes the shared secret, then turns it into key material. Load or generate a
 * key first, since the const operations only read it.
 */
#include "pk/ec/ec_key.h"

#include "pk/ec/ec_key_generation.h"
#include "pk/ec/ecdh.h"
#include "pk/ec/ecdsa.h"
#include "pk/ec/eddsa.h"

namespace tamble {
namespace {

// ConcatKdf cuts its last hash to reach this length: SHA-256 fills it in one round, SHA-1 needs
// two, 20 bytes and then 12.
constexpr size_t kConcatKeyLength = 32;

}  // namespace

Status EcKey::SetKeyParts(const EcKeyParts& parts) {
  key.Clear();
  if (!ValidateEcKeyParts(parts)) return kInvalidEcKey;
  const Status status = key.CopyFrom(parts);
  // A copy that stops halfway would leave parts of different keys side by side, so nothing is
  // kept.
  if (status.Failed()) key.Clear();
  return status;
}

Status EcKey::GenerateKey(bool includePrivate, EcKeyParts& out) {
  // The public key alone decides: a record that holds just a private key is replaced by a new pair
  // as well.
  if (!key.HasPublicKey()) {
    if (!key.GetCurve()) return kUnsupportedCurve;
    TRY(GenerateEcKeyPair(key.curveId, key));
  }
  return out.Assign(key, includePrivate);
}

// A default-constructed key already names a curve but has no parts, so it is ValidateEcKeyParts
// that refuses it here.
Status EcKey::CheckReady() const {
  const EcCurve* curve = key.GetCurve();
  return curve && curve->IsValid() && ValidateEcKeyParts(key) ? kOk : kInvalidEcKey;
}

Status EcKey::SignHash(ByteView hash, ByteBufferBase& out) const {
  // This comes before the empty check because an EdDSA key signs the message itself, and an empty
  // message is a legal one.
  if (key.IsEdDsaCurve()) return EdDsaSignByCurve(hash, out, false, {});
  if (hash.empty()) return kEcNoData;
  if (key.Qx.IsEmpty() || key.Qy.IsEmpty()) return kEcNoPublicKey;
  if (key.d.IsEmpty()) return kEcNoPrivateKey;
  TRY(CheckReady());
  return EcdsaSign(key, hash, out);
}

Status EcKey::VerifyHash(ByteView hash, ByteView signature, bool& valid) const {
  // On any other curve this gives false, so `valid` is already set if CheckReady then fails.
  valid = EdDsaVerifyByCurve(hash, signature, false, {});
  if (key.IsEdDsaCurve()) return kOk;
  TRY(CheckReady());
  return EcdsaVerify(key, hash, signature, valid);
}

Status EcKey::EdDsaSignByCurve(ByteView message, ByteBufferBase& out, bool prehash, ByteView context) const {
  const ByteView publicKey = key.publicKey;
  const ByteView seed = key.privateKey;
  // Comparing the two lengths also catches a missing public key, which signing needs as input to
  // its hash.
  if (!key.IsEdDsaCurve() || seed.empty() || seed.size() != publicKey.size()) return kInvalidEcKey;
  if (key.curveId == CurveId::kEd448) {
    return prehash ? Ed448phSign(message, true, context, publicKey, seed, out)
                   : Ed448Sign(message, context, publicKey, seed, out);
  }
  // Ed25519 has three separate schemes, so an empty context selects the plain one; Ed448 takes a
  // context, empty or not, in its single scheme.
  if (prehash) return Ed25519phSign(message, true, context, publicKey, seed, out);
  return context.empty() ? Ed25519Sign(message, publicKey, seed, out)
                         : Ed25519ctxSign(message, context, publicKey, seed, out);
}

bool EcKey::EdDsaVerifyByCurve(ByteView message, ByteView signature, bool prehash, ByteView context) const {
  if (!key.IsEdDsaCurve()) return false;
  if (key.curveId == CurveId::kEd448) {
    return prehash ? Ed448phVerify(message, true, context, key.publicKey, signature)
                   : Ed448Verify(message, context, key.publicKey, signature);
  }
  if (prehash) return Ed25519phVerify(message, true, context, key.publicKey, signature);
  return context.empty() ? Ed25519Verify(message, key.publicKey, signature)
                         : Ed25519ctxVerify(message, context, key.publicKey, signature);
}

// Looks at presence and curve only; whether the peer's point is on that curve comes out in
// EcdhSharedSecret.
Status EcKey::CheckAgreementKeys(const EcKeyParts& peer) const {
  TRY(CheckReady());
  return CheckEcAgreementKeys(key, peer);
}

Status EcKey::DeriveSecret(const EcKeyParts& peer, Derivation derivation, const DerivationInputs& inputs,
                           ByteBufferBase& out) const {
  TRY(CheckDerivationInputs(derivation, inputs));
  TRY(CheckAgreementKeys(peer));
  SecureByteBuffer z;
  TRY(EcdhSharedSecret(key.PrivateKeyData(), peer, z));
  return DeriveFromSecret(z, derivation, inputs, out);
}

Status EcKey::DeriveKeyConcat(const EcKeyParts& peer, std::string_view hashName, const ConcatKdfInfo& info,
                              ByteBufferBase& out) const {
  TRY(CheckAgreementKeys(peer));
  TRY(CheckConcatKdfInfo(info));
  SecureByteBuffer z;
  SecureByteBuffer otherInfo;
  TRY(EcdhSharedSecret(key.PrivateKeyData(), peer, z));
  // The five parts are joined in this order with no lengths added, so both sides must supply them
  // in the same form.
  TRY(otherInfo.AssignAll({info.algorithmId, info.partyUInfo, info.partyVInfo, info.suppPubInfo, info.suppPrivInfo}));
  return ConcatKdf(z, hashName.empty() ? "SHA256" : hashName, kConcatKeyLength, otherInfo, out);
}

}  // namespace tamble
