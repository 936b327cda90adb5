#include "pk/montgomery.h"

#include <bit>

namespace tamble {
namespace {

// Room for the product of two residues.
class Product {
 public:
  explicit Product(size_t factorSize) : limbs(storage, 2 * factorSize) {}
  ~Product() { Wipe(limbs.data(), limbs.size_bytes()); }

  Limb storage[2 * FixedBigNum::kCapacity];
  const Limbs limbs;
};

// The stack that Pow() spends on its table of powers.
constexpr size_t kPowerTableLimbs = 4096;

unsigned WindowBits(size_t exponentSize, size_t modulusSize) {
  unsigned bits = exponentSize < LimbsForBits(768) ? 4 : 5;
  while (modulusSize << bits > kPowerTableLimbs) --bits;
  return bits;
}

// An odd number is its own inverse modulo 8, and every Newton step doubles the number of correct bits.
Limb InverseOfOddLimb(Limb odd) {
  Limb inverse = odd;
  for (size_t bits = 3; bits < kLimbBits; bits *= 2) inverse *= 2 - odd * inverse;
  return inverse;
}

void Copy(Limbs r, ConstLimbs a) { std::copy(a.begin(), a.end(), r.begin()); }

}  // namespace

Status Montgomery::Init(ByteView bigEndian) {
  FixedBigNum value;
  TRY(value.Load(bigEndian));
  return Init(value);
}

Status Montgomery::Init(ConstLimbs value) {
  value = SignificantLimbs(value);
  if (value.empty() || value[0] % 2 == 0) return kFixedModulusZero;
  TRY(modulus.Assign(value));
  negatedInverse = 0 - InverseOfOddLimb(value[0]);

  // R comes from doubling the modulus's top bit.
  TRY(one.Reset(Size()));
  one[Size() - 1] = std::bit_floor(value.back());
  ReduceOnce(one, 0);
  for (int i = std::countl_zero(value.back()); i >= 0; --i) Add(one, one, one);

  // R^2 is the Montgomery form of 2^(32 * Size()), and squaring doubles that exponent.
  TRY(rSquared.Assign(one));
  const size_t exponent = kLimbBits * Size();
  for (size_t bit = std::bit_floor(exponent); bit != 0; bit /= 2) {
    if (2 * bit <= exponent) Square(rSquared, rSquared);
    if ((exponent & bit) != 0) Add(rSquared, rSquared, rSquared);
  }
  return kOk;
}

// Brings a value below 2m, whose top bit is `carry`, below m.
void Montgomery::ReduceOnce(Limbs r, Limb carry) const {
  SubLimbsIf(~(ct::IsZero(carry) & LimbsAreLess(r, modulus)), r, modulus);
}

// r = product / R mod m, for a product below m * R.
void Montgomery::ReduceProduct(Limbs r, Limbs product) const {
  const ConstLimbs m = modulus;
  WideLimb carry = 0;
  for (size_t i = 0; i < m.size(); ++i) {
    carry += MulAddLimbs(product.subspan(i), m, product[i] * negatedInverse);
    carry += product[m.size() + i];
    product[m.size() + i] = static_cast<Limb>(carry);
    carry >>= kLimbBits;
  }
  const ConstLimbs quotient = product.last(m.size());
  const Limb borrow = SubLimbs(r, quotient, m);
  CopyLimbsIf(~ct::IsEqual(borrow, static_cast<Limb>(carry)), r, quotient);
}

void Montgomery::Enter(Limbs r, ConstLimbs a) const {
  // Horner's rule, in digits of Size() limbs.
  FixedBigNum sum(Size());
  for (bool first = true; !a.empty(); first = false) {
    const size_t digitSize = (a.size() - 1) % Size() + 1;
    FixedBigNum digit(Size());
    Copy(digit, a.last(digitSize));
    a = a.first(a.size() - digitSize);
    Mul(digit, digit, rSquared);
    if (!first) Mul(sum, sum, rSquared);
    Add(sum, sum, digit);
  }
  Copy(r, sum);
}

void Montgomery::Leave(Limbs r, ConstLimbs a) const {
  Product product(Size());
  std::fill(product.limbs.begin(), product.limbs.end(), 0);
  Copy(product.limbs, a);
  ReduceProduct(r, product.limbs);
}

void Montgomery::Reduce(Limbs r, ConstLimbs a) const {
  Enter(r, a);
  Leave(r, r);
}

void Montgomery::Add(Limbs r, ConstLimbs a, ConstLimbs b) const { ReduceOnce(r, AddLimbs(r, a, b)); }

void Montgomery::Sub(Limbs r, ConstLimbs a, ConstLimbs b) const {
  AddLimbsIf(ct::MaskFromBit(SubLimbs(r, a, b)), r, modulus);
}

void Montgomery::Mul(Limbs r, ConstLimbs a, ConstLimbs b) const {
  Product product(Size());
  MulLimbs(product.limbs, a, b);
  ReduceProduct(r, product.limbs);
}

void Montgomery::Square(Limbs r, ConstLimbs a) const {
  Product product(Size());
  SquareLimbs(product.limbs, a);
  ReduceProduct(r, product.limbs);
}

void Montgomery::Pow(Limbs r, ConstLimbs base, ConstLimbs exponent) const {
  const unsigned window = WindowBits(exponent.size(), Size());
  Limb storage[kPowerTableLimbs];
  const Limbs powers(storage, Size() << window);
  const auto power = [&](size_t i) { return powers.subspan(i * Size(), Size()); };
  Copy(power(0), one);
  for (size_t i = 1; i >> window == 0; ++i) Mul(power(i), power(i - 1), base);

  FixedBigNum factor(Size());
  size_t position = exponent.size() * kLimbBits / window * window;
  LookUpLimbs(r, powers, LimbBits(exponent, position, window));
  while (position > 0) {
    position -= window;
    for (unsigned i = 0; i < window; ++i) Square(r, r);
    LookUpLimbs(factor, powers, LimbBits(exponent, position, window));
    Mul(r, r, factor);
  }
  Wipe(powers.data(), powers.size_bytes());
}

void Montgomery::PowPublic(Limbs r, ConstLimbs base, ConstLimbs exponent) const {
  const size_t bits = LimbBitLength(exponent);
  if (bits == 0) return Copy(r, one);
  FixedBigNum power(Size());
  Copy(power, base);
  for (size_t bit = bits - 1; bit-- > 0;) {
    Square(power, power);
    if (LimbBits(exponent, bit, 1) != 0) Mul(power, power, base);
  }
  Copy(r, power);
}

void Montgomery::InvertModPrime(Limbs r, ConstLimbs a) const {
  constexpr Limb kTwo[] = {2};
  FixedBigNum exponent(Size());
  SubLimbs(exponent, modulus, kTwo);
  Pow(r, a, exponent);
}

}  // namespace tamble
