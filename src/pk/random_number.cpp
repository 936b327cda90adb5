#include "pk/random_number.h"

namespace tamble {
namespace {

// A draw succeeds about every second time at worst, so only a broken source gets this far.
constexpr int kMostDraws = 256;

// Fills the low `bits` bits and clears the rest.
Status RandomBits(Limbs r, size_t bits, RandomSource& source) {
  std::fill(r.begin(), r.end(), 0);
  const Limbs drawn = r.first(LimbsForBits(bits));
  TRY(source.Generate({reinterpret_cast<uint8_t*>(drawn.data()), drawn.size_bytes()}));
  if (bits % kLimbBits != 0) drawn.back() &= (Limb{1} << bits % kLimbBits) - 1;
  return kOk;
}

}  // namespace

Status BigInt::Random(size_t bits, RandomSource& source) { return RandomBigNumber(*this, bits, source); }

Status RandomBigNumber(BigInt& out, size_t bits, RandomSource& source) {
  if (bits == 0) return kOutOfRange;
  LimbVector limbs;
  TRY(limbs.Reset(LimbsForBits(bits)));
  TRY(RandomBits(limbs.MutableView(), bits, source));
  limbs.MutableView().back() |= Limb{1} << (bits - 1) % kLimbBits;
  return out.FromLimbs(limbs.View());
}

Status RandomUpTo(BigInt& out, const BigInt& limit, RandomSource& source) {
  LimbVector limbs;
  TRY(limbs.Reset(limit.Magnitude().size()));
  for (int draw = 0; draw < kMostDraws; ++draw) {
    TRY(RandomBits(limbs.MutableView(), limit.BitLength(), source));
    if (LimbsAreLess(limit.Magnitude(), limbs.View()) == 0) return out.FromLimbs(limbs.View());
  }
  return kFailed;
}

Status RandomScalar(Limbs scalar, ConstLimbs order, RandomSource& source) {
  for (int draw = 0; draw < kMostDraws; ++draw) {
    TRY(RandomBits(scalar, LimbBitLength(order), source));
    if ((LimbsAreLess(scalar, order) & ~LimbsAreZero(scalar)) != 0) return kOk;
  }
  return kFailed;
}

}  // namespace tamble
