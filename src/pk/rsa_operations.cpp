#include "pk/rsa_operations.h"

#include "pk/big_int.h"
#include "pk/montgomery.h"
#include "pk/number_bytes.h"
#include "pk/power_cost.h"

namespace tamble {
namespace {

Status LoadInput(const RsaKey& key, ByteView data, BigInt& input, BigInt& n) {
  TRY(n.SetBytes(key.Parts().n));
  TRY(input.SetBytes(data));
  return input.Compare(n) < 0 ? kOk : kRsaBadBlock;
}

Status AppendPower(const BigInt& base, ByteView exponentBytes, const BigInt& n, size_t length, ByteBuffer& out) {
  BigInt exponent;
  BigInt power;
  TRY(exponent.SetBytes(exponentBytes));
  TRY(base.ModPow(exponent, n, power));
  return power.AppendUnsignedBytes(length, out);
}

// A fault in any number, stored or computed, would make a result from which anyone could factor n: the gcd of n and
// result^e - input is p or q. A key without its primes, or with more than two, has nothing to compare d with, and a
// damaged d would sign what its own public key refuses. So no result leaves unless it gives the input back.
Status CheckWithPublicExponent(const RsaKeyParts& parts, const BigInt& n, const BigInt& input, ByteView result) {
  if (parts.e.IsEmpty()) return kOk;
  BigInt e;
  TRY(e.SetBytes(parts.e));
  Montgomery modN;
  if (modN.Init(n.Magnitude()).Failed()) {
    // No Montgomery form holds an even n, nor one wider than a FixedBigNum: such a key is checked by BigInt, whose
    // time shows how long the result is.
    BigInt power;
    TRY(power.SetBytes(result));
    TRY(power.ModPow(e, n, power));
    return power.Equals(input) ? kOk : kRsaKeyPartsDisagree;
  }
  // At the width of n, so that the time shows nothing of the result.
  FixedBigNum power;
  FixedBigNum expected(modN.Size());
  TRY(power.Load(result));
  modN.Enter(expected, power);
  TRY(power.Reset(modN.Size()));
  modN.PowPublic(power, expected, e.Magnitude());
  modN.Leave(power, power);
  modN.Reduce(expected, input.Magnitude());
  return LimbsAreEqual(power, expected) != 0 ? kOk : kRsaKeyPartsDisagree;
}

// The private operation by the Chinese remainder theorem.
class CrtKey {
 public:
  explicit CrtKey(const RsaKeyParts& parts) : parts(parts) {}

  // False unless n is the product of just these two primes; some keys have more.
  bool Load(const BigInt& n) {
    if (!parts.HasCrtParts() || modP.Init(parts.p).Failed() || modQ.Init(parts.q).Failed()) return false;
    if (result.Reset(modP.Size() + modQ.Size()).Failed()) return false;
    MulLimbs(result.MutableView(), modP.Modulus(), modQ.Modulus());
    const ConstLimbs product = SignificantLimbs(result.View());
    return product.size() == n.Magnitude().size() && LimbsAreEqual(product, n.Magnitude()) != 0;
  }

  // m = mQ + q * ((mP - mQ) / q mod p)
  Status AppendPower(const BigInt& input, size_t length, ByteBuffer& out) {
    FixedBigNum mP(modP.Size());
    FixedBigNum mQ(modQ.Size());
    TRY(PowModPrime(modP, input, parts.dP, mP));
    TRY(PowModPrime(modQ, input, parts.dQ, mQ));
    modQ.Leave(mQ, mQ);

    BigInt qInv;
    TRY(qInv.SetBytes(parts.qInv));
    FixedBigNum h(modP.Size());
    modP.Enter(h, mQ);
    modP.Sub(mP, mP, h);
    modP.Reduce(h, qInv.Magnitude());
    modP.Mul(h, h, mP);
    MulLimbs(result.MutableView(), h, modQ.Modulus());
    AddLimbs(result.MutableView(), result.View(), mQ);

    MutableByteView block;
    TRY(out.Extend(length, block));
    return StoreLimbs(result.View(), block) ? kOk : kRsaBadBlock;
  }

 private:
  // The result is in Montgomery form.
  static Status PowModPrime(const Montgomery& ring, const BigInt& base, ByteView exponentBytes, Limbs power) {
    BigInt exponent;
    TRY(exponent.SetBytes(exponentBytes));
    ring.Enter(power, base.Magnitude());
    ring.Pow(power, power, exponent.Magnitude());
    return kOk;
  }

  const RsaKeyParts& parts;
  Montgomery modP;
  Montgomery modQ;
  LimbVector result;
};

}  // namespace

Status RsaPublicOp(const RsaKey& key, ByteView data, ByteBuffer& out) {
  if (!key.IsLoaded() || key.Parts().e.IsEmpty()) return kRsaNoPublicKey;
  if (!IsAffordablePower(key.Parts().n, key.Parts().e)) return kBadKeySize;
  BigInt input;
  BigInt n;
  TRY(LoadInput(key, data, input, n));
  return AppendPower(input, key.Parts().e, n, key.BlockLength(), out);
}

Status RsaPrivateBlock(const RsaKey& key, ByteView data, ByteBuffer& out) {
  const RsaKeyParts& parts = key.Parts();
  if (parts.d.IsEmpty() && !parts.HasCrtParts()) return kRsaNoPrivateKey;
  BigInt input;
  BigInt n;
  TRY(LoadInput(key, data, input, n));
  SecureByteBuffer result;
  if (CrtKey crt(parts); crt.Load(n)) {
    TRY(crt.AppendPower(input, key.BlockLength(), result));
  } else {
    if (parts.d.IsEmpty()) return kRsaNoPrivateKey;
    TRY(AppendPower(input, parts.d, n, key.BlockLength(), result));
  }
  TRY(CheckWithPublicExponent(parts, n, input, result));
  return out.Append(result);
}

Status RsaPrivateOp(const RsaKey& key, ByteView data, ByteBuffer& out) {
  SecureByteBuffer block;
  TRY(RsaPrivateBlock(key, data, block));
  return out.Assign(SignificantBytes(block));
}

}  // namespace tamble
