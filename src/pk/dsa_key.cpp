/*
 * Loads, makes and uses DSA keys. The key rests as byte strings in `parts`, and each operation
 * first turns p, q and g into a Domain, whose methods shorten the hash and draw scalars. Signing
 * tries nonces until r and s both have full length; verifying recomputes r from the hash, s and y.
 * Both read the hash through LoadHash, since a different cut on either side would make good
 * signatures fail.
 */
#include "pk/dsa_key.h"

#include "pk/der_signature.h"
#include "pk/montgomery.h"
#include "pk/number_bytes.h"
#include "pk/primes.h"
#include "pk/random_number.h"

namespace tamble {
namespace {

// Keeps the length that SignHash derives from q at 1 byte or more, so that an r or s of zero never
// counts as full.
constexpr size_t kFewestBitsOfQ = 8;
// A sound key needs a second nonce about once in a hundred signatures.
constexpr int kMostNonces = 128;

// The domain parameters as numbers.
struct Domain {
  Status Load(const DsaKeyParts& parts) {
    TRY(p.SetBytes(parts.p));
    TRY(q.SetBytes(parts.q));
    return g.SetBytes(parts.g);
  }

  // The leftmost bits of the hash, as many as q has.
  Status LoadHash(ByteView hash, BigInt& value) const {
    // Whole bytes go first, then the odd bits. A q of 157 bits keeps 20 bytes of a 32-byte hash
    // and shifts out 160 - 157 = 3 bits. A hash shorter than q is used whole, with a shift of 0.
    hash = hash.first(std::min(hash.size(), (q.BitLength() + 7) / 8));
    TRY(value.SetBytes(hash));
    return value.ShiftRight(static_cast<int32_t>(8 * hash.size() - std::min(8 * hash.size(), q.BitLength())), value);
  }

  bool IsScalar(const BigInt& value) const { return !value.IsZero() && value.Compare(q) < 0; }

  Status DrawScalar(RandomSource& source, BigInt& scalar) const {
    FixedBigNum drawn;
    TRY(drawn.Reset(q.Magnitude().size()));
    TRY(RandomScalar(drawn, q.Magnitude(), source));
    return scalar.FromLimbs(drawn);
  }

  Status Generate(int32_t bits, RandomSource& source) {
    BigInt lower;
    BigInt upper;
    // When no p turns up for a q, that q is dropped as well and the next round draws another.
    for (bool found = false; !found;) {
      TRY(RangeOfBitLength(bits < 2048 ? 160 : 256, lower, upper));
      TRY(RandomPrimeInRange(lower, upper, kAllNumbers, source, q, found));
      TRY(RangeOfBitLength(bits, lower, upper));
      if (found) TRY(RandomPrimeInRange(lower, upper, {BigIntOne, q}, source, p, found));
    }
    BigInt cofactor;
    // p is 1 mod q, so the quotient without its remainder is exactly (p - 1) / q: 23 / 11 gives 2.
    TRY(p.Div(q, cofactor));
    // As q is prime, h^cofactor has order q unless it is 1, and then the next h is tried. For p =
    // 23 and q = 11, h = 2 gives g = 4 at once.
    for (int64_t h = 2; g.Compare(BigIntOne) <= 0; ++h) TRY(BigInt(h).ModPow(cofactor, p, g));
    return kOk;
  }

  BigInt p;
  BigInt q;
  BigInt g;
};

// s = (h + x * r) / k mod q, in constant time; zero when q proves not to be prime.
Status ComputeS(const Montgomery& modQ, const BigInt& h, const BigInt& x, const BigInt& r, const BigInt& k, BigInt& s) {
  FixedBigNum sum(modQ.Size());
  FixedBigNum term(modQ.Size());
  modQ.Enter(sum, x.Magnitude());
  modQ.Enter(term, r.Magnitude());
  modQ.Mul(sum, sum, term);
  modQ.Enter(term, h.Magnitude());
  modQ.Add(sum, sum, term);

  FixedBigNum inverse(modQ.Size());
  modQ.Enter(term, k.Magnitude());
  modQ.InvertModPrime(inverse, term);
  // k times its inverse must be 1. The inversion holds only for a prime q; otherwise s comes out
  // as zero, which SignHash rejects like any short value.
  modQ.Mul(term, term, inverse);
  modQ.Mul(sum, sum, inverse);
  modQ.Leave(sum, sum);
  return s.FromLimbs(LimbsAreEqual(term, modQ.One()) != 0 ? ConstLimbs(sum) : ConstLimbs());
}

// (g^(h / s) * y^(r / s) mod p) mod q
Status RecomputeR(const Domain& domain, const BigInt& y, const BigInt& h, const BigInt& r, const BigInt& s, BigInt& v) {
  const auto& [p, q, g] = domain;
  BigInt w;
  BigInt left;
  BigInt right;
  // Exponents are reduced mod q, powers mod p. With p = 23, q = 11, g = 4, y = 16, h = 5, r = 7
  // and s = 10, w is 10, the exponents are 6 and 4, the powers 2 and 9, and 18 mod 11 is 7 again.
  TRY(s.ModInverse(q, w));
  TRY(h.ModMul(w, q, left));
  TRY(r.ModMul(w, q, right));
  TRY(g.ModPow(left, p, left));
  TRY(y.ModPow(right, p, right));
  TRY(left.ModMul(right, p, v));
  return v.Mod(q, v);
}

}  // namespace

Status DsaKey::SetKeyParts(const DsaKeyParts& source) {
  ClearKey();
  if (!source.HasPublicKey() && !source.HasPrivateKey()) return kDsaBadKey;
  TRY(CheckNumberLengths({source.p, source.q, source.g, source.y, source.x}));
  Domain domain;
  TRY(domain.Load(source));
  const auto& [p, q, g] = domain;
  if (g.Compare(BigIntOne) <= 0 || g.Compare(p) >= 0 || q.BitLength() < kFewestBitsOfQ) return kDsaBadKey;
  if (q.BitLength() > kMostBitsOfDsaQ) return kBadKeySize;

  TRY(parts.Assign(source));
  // GenerateKey exports `parts` as they are, so a loaded key comes out without these three.
  parts.spare.Clear();
  parts.seed.Clear();
  parts.counter = 0;
  keySize = static_cast<int32_t>(p.BitLength());
  return kOk;
}

Status DsaKey::GenerateKey(bool includePrivate, DsaKeyParts& out) {
  // A loaded key is exported even when it is only a public one. ClearKey has to come first if a
  // new key is wanted.
  if (!parts.HasParameters()) {
    TRY(CheckKeySize(KeyKind::kDsa, keySize));
    Domain domain;
    BigInt x;
    TRY(domain.Generate(keySize, Random()));
    TRY(domain.DrawScalar(Random(), x));

    DsaKeyParts made;
    TRY(domain.p.ToUnsignedBytes(made.p));
    TRY(domain.q.ToUnsignedBytes(made.q));
    TRY(domain.g.ToUnsignedBytes(made.g));
    TRY(x.ToUnsignedBytes(made.x));
    TRY(made.ComputePublicKey());
    TRY(made.y.Assign(SignificantBytes(made.y)));
    parts = std::move(made);
  }
  return out.Assign(parts, includePrivate);
}

Status DsaKey::SignHash(ByteView hash, ByteBuffer& out) {
  if (hash.empty()) return kDsaNoHash;
  if (!parts.HasParameters()) return kDsaNoParameters;
  if (!parts.HasPrivateKey()) return kDsaNoPrivateKey;
  Domain domain;
  BigInt h;
  BigInt x;
  TRY(domain.Load(parts));
  TRY(domain.LoadHash(hash, h));
  TRY(x.SetBytes(parts.x));
  Montgomery modQ;
  // Montgomery arithmetic needs an odd modulus, which SetKeyParts does not check.
  if (modQ.Init(domain.q.Magnitude()).Failed()) return kDsaBadKey;

  const size_t length = domain.q.BitLength() / 8;
  // For a q of 160 bits, both need 153 to 160 bits, which is 20 bytes.
  const auto fillsLength = [length](const BigInt& value) { return (value.BitLength() + 7) / 8 == length; };
  for (int nonce = 0; nonce < kMostNonces; ++nonce) {
    BigInt k;
    BigInt r;
    BigInt s;
    TRY(domain.DrawScalar(Random(), k));
    TRY(domain.g.ModPow(k, domain.p, r));
    TRY(r.Mod(domain.q, r));
    TRY(ComputeS(modQ, h, x, r, k, s));
    if (!fillsLength(r) || !fillsLength(s)) continue;
    TRY(r.AppendUnsignedBytes(length, out));
    return s.AppendUnsignedBytes(length, out);
  }
  return kDsaBadKey;
}

Status DsaKey::VerifyHash(ByteView hash, ByteView signature, bool& valid) const {
  valid = false;
  if (hash.empty()) return kDsaNoHash;
  if (signature.empty()) return kDsaNoSignature;
  if (!parts.HasParameters()) return kDsaNoParameters;
  SignaturePair pair;
  if (!ReadDsaSignature(signature, pair)) return kOk;
  Domain domain;
  BigInt r;
  BigInt s;
  TRY(domain.Load(parts));
  TRY(r.SetBytes(pair.r));
  TRY(s.SetBytes(pair.s));
  // This has to precede RecomputeR, because an s of zero has no inverse. A value out of range is a
  // wrong signature, hence kOk.
  if (!domain.IsScalar(r) || !domain.IsScalar(s)) return kOk;

  BigInt h;
  BigInt y;
  BigInt v;
  TRY(domain.LoadHash(hash, h));
  TRY(y.SetBytes(parts.y));
  TRY(RecomputeR(domain, y, h, r, s, v));
  valid = v.Equals(r);
  return kOk;
}

}  // namespace tamble
