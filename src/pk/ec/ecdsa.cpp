/*
 * Signs and verifies hashes with ECDSA on the Weierstrass curves. Both directions load the hash as
 * a number modulo the order n, divide modulo n through one helper, and compare or emit x
 * coordinates reduced modulo n. Verifying reports a wrong signature through `valid` and keeps
 * failure statuses for unusable keys.
 */
#include "pk/ec/ecdsa.h"

#include "pk/der_signature.h"
#include "pk/ec/ec_numbers.h"
#include "pk/ec/prime_curve.h"
#include "pk/ec/weierstrass_key.h"

namespace tamble {
namespace {

// As many of the hash's leftmost bits as n has, modulo n.
Status LoadHash(const GroupOrder& n, ByteView hash, Limbs e) {
  hash = hash.first(std::min(hash.size(), n.ByteLength()));
  FixedBigNum number;
  TRY(number.Load(hash));
  // Whole bytes can still hold too many bits: an order of 233 bits keeps 30 bytes, or 240 bits, so
  // the last 7 are shifted out.
  if (8 * hash.size() > n.BitLength()) ShiftLimbsRight(number, number, 8 * hash.size() - n.BitLength());
  n.Reduce(e, number);
  return kOk;
}

// Whether the number lies from 1 to n - 1.
bool LoadSignatureHalf(const GroupOrder& n, ByteView bytes, Limbs half) {
  return LoadLimbs(half, bytes) && !LimbsAreZero(half) && LimbsAreLess(half, n.Modulus());
}

// Divides each number in place, modulo n. All are plain.
void Divide(const GroupOrder& n, std::initializer_list<Limbs> dividends, ConstLimbs divisor) {
  // Only the inverse is in Montgomery form. Multiplying it by a plain dividend cancels the extra
  // factor, so the quotients come out plain, and one inversion serves them all.
  FixedBigNum entered(n.Size());
  FixedBigNum inverse(n.Size());
  n.Enter(entered, divisor);
  n.InvertModPrime(inverse, entered);
  for (const Limbs dividend : dividends) n.Mul(dividend, dividend, inverse);
}

}  // namespace

Status EcdsaSign(const EcKeyParts& key, ByteView hash, ByteBufferBase& out) {
  const EcCurve* curve = WeierstrassCurveOf(key);
  if (!curve) return kInvalidEcKey;
  const GroupOrder n(*curve);
  FixedBigNum d(n.Size()), e(n.Size()), k(n.Size()), r(n.Size()), s(n.Size());
  TRY(n.LoadPrivate(key.d, d));
  TRY(LoadHash(n, hash, e));

  // r = x(k G) and s = (e + d r) / k
  while (LimbsAreZero(r) || LimbsAreZero(s)) {
    TRY(n.Draw(k));
    // Infinity is replaced by a point with x = 0, which makes r zero and so repeats the loop.
    n.Reduce(r, EcpMul(*curve, BasePoint(*curve), k).value_or(EcPoint{}).x);
    // Entering r first lets the product with the plain d come out plain, ready for adding e.
    n.Enter(s, r);
    n.Mul(s, s, d);
    n.Add(s, s, e);
    Divide(n, {s}, k);
  }
  TRY(FixedToBytes(r, n.ByteLength(), out));
  return AppendNumber(s, n.ByteLength(), out);
}

Status EcdsaVerify(const EcKeyParts& key, ByteView hash, ByteView signature, bool& valid) {
  valid = false;
  if (signature.empty()) return kOk;
  const EcCurve* curve = WeierstrassCurveOf(key);
  if (!curve || !key.HasPublicKey()) return kInvalidEcKey;
  const auto q = CheckedPublicPoint(*curve, key);
  // A bad point makes the signature invalid rather than the call fail. Coordinates longer than the
  // field are refused even if the excess is zeros.
  if (!q || std::max(key.Qx.Length(), key.Qy.Length()) > curve->FieldSize()) return kOk;

  SignaturePair pair;
  if (!ParseDerSignature(signature, pair)) {
    pair = {signature.first(signature.size() / 2), signature.subspan(signature.size() / 2)};
  }
  const GroupOrder n(*curve);
  FixedBigNum r(n.Size()), s(n.Size()), u1(n.Size()), u2;
  if (!LoadSignatureHalf(n, pair.r, r) || !LoadSignatureHalf(n, pair.s, s)) return kOk;

  // r = x(e / s G + r / s Q)
  TRY(LoadHash(n, hash, u1));
  // `r` itself must stay unchanged for the final comparison, so the division works on a copy.
  TRY(u2.Assign(r));
  Divide(n, {u1, u2}, s);
  const auto point = EcpMulAddBase(*curve, u1, *q, u2);
  if (!point) return kOk;
  FixedBigNum x(n.Size());
  // The field can be larger than n, and the signer reduced x in the same way.
  n.Reduce(x, point->x);
  valid = LimbsAreEqual(x, r) != 0;
  return kOk;
}

}  // namespace tamble
