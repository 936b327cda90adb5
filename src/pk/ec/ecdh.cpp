/*
 * Computes the shared secret of two keys and derives key material from it. The checks for keys and
 * inputs are separate functions, to be called before EcdhSharedSecret, which itself looks only at
 * the peer's curve. Its result then goes to DeriveFromSecret or to ConcatKdf.
 */
#include "pk/ec/ecdh.h"

#include "crypto/hash/internal_hmac.h"
#include "crypto/kdf/tls_prf.h"
#include "crypto/wiped.h"
#include "pk/ec/ec_numbers.h"
#include "pk/ec/prime_curve.h"
#include "pk/ec/weierstrass_key.h"
#include "pk/ec/xdh.h"

namespace tamble {
namespace {

constexpr size_t kTlsSeedLength = 64;
constexpr size_t kTlsSecretLength = 48;

Status WeierstrassSecret(ByteView privateKey, const EcKeyParts& peer, ByteBufferBase& out) {
  const EcCurve* curve = WeierstrassCurveOf(peer);
  if (!curve) return kInvalidEcKey;
  // A point off the curve is refused before the private scalar is multiplied with it, since its
  // multiples lie in another group and could reveal the scalar.
  const auto q = CheckedPublicPoint(*curve, peer);
  if (!q) return kInvalidEcKey;
  const GroupOrder n(*curve);
  FixedBigNum d(n.Size());
  TRY(n.LoadPrivate(privateKey, d));
  const Wiped<std::optional<EcPoint>> shared = EcpMul(*curve, *q, d);
  // Only x becomes the secret, with its leading zeros kept, so both sides hash the same number of
  // bytes. An empty result is the point at infinity, which has no x.
  return shared ? FixedToBytes(shared->x, curve->FieldSize(), out) : kInvalidEcKey;
}

HashId HashOf(Derivation derivation) {
  switch (derivation) {
    case Derivation::kSha256:
    case Derivation::kHmacSha256: return HashId::kSha256;
    case Derivation::kSha384:
    case Derivation::kHmacSha384: return HashId::kSha384;
    case Derivation::kSha512:
    case Derivation::kHmacSha512: return HashId::kSha512;
    case Derivation::kMd2: return HashId::kMd2;
    case Derivation::kMd4: return HashId::kMd4;
    case Derivation::kMd5:
    case Derivation::kHmacMd5: return HashId::kMd5;
    default: return HashId::kSha1;
  }
}

}  // namespace

// The private key comes without a curve and is read as one on the peer's curve, so
// CheckEcAgreementKeys must have compared the two. EdDSA curves take the Weierstrass path and are
// refused there.
Status EcdhSharedSecret(ByteView privateKey, const EcKeyParts& peer, ByteBufferBase& out) {
  const bool is25519 = peer.curveId == CurveId::kX25519;
  if (!is25519 && peer.curveId != CurveId::kX448) return WeierstrassSecret(privateKey, peer, out);
  TRY(out.Resize(CurveFieldSize(peer.curveId)));
  return (is25519 ? X25519 : X448)(privateKey, peer.publicKey, out.MutableView());
}

Status CheckEcAgreementKeys(const EcKeyParts& own, const EcKeyParts& peer) {
  if (!own.HasPrivateKey()) return kEcNoPrivateKey;
  if (!peer.HasPublicKey()) return kEcNoPublicKey;
  return own.curveId == peer.curveId ? kOk : kEcCurveMismatch;
}

Status CheckConcatKdfInfo(const ConcatKdfInfo& info) {
  if (info.algorithmId.empty()) return kKdfNoAlgorithmId;
  if (info.partyUInfo.empty()) return kKdfNoPartyUInfo;
  return info.partyVInfo.empty() ? kKdfNoPartyVInfo : kOk;
}

// Runs before any curve arithmetic, so bad TLS inputs cost no multiplication.
Status CheckDerivationInputs(Derivation derivation, const DerivationInputs& inputs) {
  if (derivation != Derivation::kTlsPrf) return kOk;
  if (inputs.append.size() != kTlsSeedLength) return kKdfBadSeed;
  return inputs.prepend.empty() ? kKdfNoLabel : kOk;
}

Status DeriveFromSecret(ByteView z, Derivation derivation, const DerivationInputs& inputs, ByteBufferBase& out) {
  if (derivation == Derivation::kRaw) return out.Assign(z);
  if (derivation == Derivation::kTlsPrf)
    return TlsPrfWithLabel(z, inputs.prepend, inputs.append, kTlsSecretLength, out);

  SecureByteBuffer framed;
  TRY(framed.AssignAll({inputs.prepend, z, inputs.append}));
  // Relies on the order of the enumerators: the HMAC forms are the unbroken run from 7 to 11. An
  // unlisted value such as 50 falls outside, and HashOf's default then makes it a plain SHA-1.
  if (derivation < Derivation::kHmacSha1 || derivation > Derivation::kHmacMd5) {
    return HashContext(HashOf(derivation)).Digest(framed, out);
  }
  InternalHmac hmac;
  TRY(hmac.Init(HashOf(derivation), inputs.hmacKey));
  return hmac.Compute(framed, out);
}

Status ConcatKdf(ByteView z, std::string_view hashName, size_t keyLength, ByteView otherInfo, ByteBufferBase& out) {
  HashContext hash;
  TRY(hash.SelectAlgorithmByName(hashName));
  // The loop counts on an empty buffer, as its length measures the progress. Neither `z` nor
  // `otherInfo` may be a view of `out`, because they are read after this.
  out.Clear();
  // Each round hashes counter | Z | OtherInfo, the counter being four big-endian bytes that start
  // at 1. For 48 bytes with SHA-256, round 1 gives 32 and round 2 is cut to 16.
  for (uint32_t round = 1; out.Length() < keyLength; ++round) {
    uint8_t counter[sizeof round];
    StoreBE(round, counter);
    hash.Reset();
    for (const ByteView piece : {ByteView(counter), z, otherInfo}) TRY(hash.Update(piece));
    TRY(hash.Final());
    TRY(out.Append(hash.Output().first(std::min(hash.DigestLength(), keyLength - out.Length()))));
  }
  return kOk;
}

}  // namespace tamble
