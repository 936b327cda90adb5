#include "pk/big_int.h"

#include <bit>

namespace tamble {
namespace {

constexpr uint32_t kSmallestRadix = 2;
constexpr uint32_t kLargestRadix = 32;

Limb DigitValue(char digit) { return IsDigit(digit) ? digit - '0' : ToLowerAscii(digit) - 'a' + 10; }

int CompareMagnitudes(ConstLimbs a, ConstLimbs b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  const auto [left, right] = std::mismatch(a.rbegin(), a.rend(), b.rbegin());
  if (left == a.rend()) return 0;
  return *left < *right ? -1 : 1;
}

// Two's-complement negation of a big-endian number.
void NegateBytes(MutableByteView bytes) {
  unsigned carry = 1;
  for (size_t i = bytes.size(); i-- > 0; carry >>= 8) {
    carry += bytes[i] ^ 0xFFU;
    bytes[i] = static_cast<uint8_t>(carry);
  }
}

}  // namespace

BigInt::BigInt(LimbVector limbs, bool isNegative) : magnitude(std::move(limbs)) {
  magnitude.Normalize();
  negative = isNegative && !IsZero();
}

Status BigInt::FromLimbs(ConstLimbs limbs, int sign) {
  LimbVector copy;
  TRY(copy.Reset(limbs.size()));
  std::copy(limbs.begin(), limbs.end(), copy.MutableView().begin());
  *this = BigInt(std::move(copy), sign < 0);
  return kOk;
}

Status BigInt::SetBytes(ByteView bytes, int sign) {
  LimbVector limbs;
  TRY(limbs.Reset(LimbsForBytes(bytes.size())));
  if (!LoadLimbs(limbs.MutableView(), bytes)) return kOutOfRange;
  *this = BigInt(std::move(limbs), sign < 0);
  return kOk;
}

Status BigInt::SetSignedBytes(ByteView bytes) {
  if (bytes.empty() || bytes[0] < 0x80) return SetBytes(bytes);
  SecureByteBuffer negated;
  TRY(negated.Assign(bytes));
  NegateBytes(negated.MutableView());
  return SetBytes(negated, -1);
}

Status BigInt::ParseDigits(std::string_view digits, uint32_t radix, int sign) {
  if (radix < kSmallestRadix || radix > kLargestRadix) digits = {};
  LimbVector limbs;
  TRY(limbs.Reset(digits.size() / (kLimbBits / std::bit_width(kLargestRadix - 1)) + 1));
  size_t used = 0;
  for (const char digit : digits) {
    WideLimb carry = DigitValue(digit);
    for (Limb& limb : limbs.MutableView().first(used)) {
      carry += WideLimb{limb} * radix;
      limb = static_cast<Limb>(carry);
      carry >>= kLimbBits;
    }
    if (carry != 0 && used < limbs.View().size()) limbs.MutableView()[used++] = static_cast<Limb>(carry);
  }
  *this = BigInt(std::move(limbs), sign < 0);
  return kOk;
}

Status BigInt::ToBytes(ByteBufferBase& out) const {
  out.Clear();
  TRY(AppendUnsignedBytes(BitLength() / 8 + 1, out));
  if (negative) NegateBytes(out.MutableView());
  return kOk;
}

Status BigInt::ToUnsignedBytes(ByteBufferBase& out) const {
  out.Clear();
  return AppendUnsignedBytes((LimbBitLength(Magnitude()) + 7) / 8, out);
}

Status BigInt::AppendUnsignedBytes(size_t width, ByteBufferBase& out) const {
  MutableByteView bytes;
  TRY(out.Extend(width, bytes));
  if (StoreLimbs(Magnitude(), bytes)) return kOk;
  out.Truncate(out.Length() - width);
  return kOutOfRange;
}

int BigInt::Compare(const BigInt& other) const {
  if (Sign() != other.Sign()) return Sign() < other.Sign() ? -1 : 1;
  return Sign() * CompareMagnitudes(Magnitude(), other.Magnitude());
}

size_t BigInt::BitLength() const {
  const size_t bits = LimbBitLength(Magnitude());
  const bool negatedPowerOfTwo = negative && static_cast<size_t>(TrailingZeroBits()) == bits - 1;
  return negatedPowerOfTwo ? bits - 1 : bits;
}

bool BigInt::TestBit(size_t bit) const {
  return (GetLimb(static_cast<int32_t>(bit / kLimbBits)) >> bit % kLimbBits & 1) != 0;
}

Limb BigInt::GetLimb(int32_t index) const {
  if (index < 0) return 0;
  const auto position = static_cast<size_t>(index);
  const Limb limb = position < Magnitude().size() ? Magnitude()[position] : 0;
  if (!negative) return limb;
  // The 1 that negation adds carries as far as the lowest limb that is not zero.
  return position <= static_cast<size_t>(TrailingZeroBits()) / kLimbBits ? 0 - limb : ~limb;
}

int32_t BigInt::TrailingZeroBits() const {
  const ConstLimbs limbs = Magnitude();
  for (size_t i = 0; i < limbs.size(); ++i) {
    if (limbs[i] != 0) return static_cast<int32_t>(i * kLimbBits) + std::countr_zero(limbs[i]);
  }
  return -1;
}

Status BigInt::AddSigned(ConstLimbs other, bool otherIsNegative, BigInt& sum) const {
  const bool otherIsLarger = CompareMagnitudes(Magnitude(), other) < 0;
  const ConstLimbs larger = otherIsLarger ? other : Magnitude();
  const ConstLimbs smaller = otherIsLarger ? Magnitude() : other;
  LimbVector limbs;
  TRY(limbs.Reset(larger.size() + 1));
  const Limbs r = limbs.MutableView();
  r.back() = negative == otherIsNegative ? AddLimbs(r, larger, smaller) : SubLimbs(r, larger, smaller);
  sum = BigInt(std::move(limbs), otherIsLarger ? otherIsNegative : negative);
  return kOk;
}

Status BigInt::Mul(const BigInt& other, BigInt& product) const {
  LimbVector limbs;
  TRY(limbs.Reset(Magnitude().size() + other.Magnitude().size()));
  MulLimbs(limbs.MutableView(), Magnitude(), other.Magnitude());
  product = BigInt(std::move(limbs), negative != other.negative);
  return kOk;
}

Status BigInt::Square(BigInt& result) const {
  LimbVector limbs;
  TRY(limbs.Reset(2 * Magnitude().size()));
  SquareLimbs(limbs.MutableView(), Magnitude());
  result = BigInt(std::move(limbs), false);
  return kOk;
}

Status BigInt::Pow(int32_t power, BigInt& result) const {
  if (power < 0) return kNegativePower;
  const auto bits = static_cast<uint32_t>(power);
  BigInt product(1);
  for (uint32_t bit = std::bit_floor(bits); bit != 0; bit /= 2) {
    TRY(product.Square(product));
    if ((bits & bit) != 0) TRY(product.Mul(*this, product));
  }
  result = std::move(product);
  return kOk;
}

Status BigInt::DivRem(const BigInt& divisor, BigInt& quotient, BigInt& remainder) const {
  LimbVector whole;
  LimbVector rest;
  if (!divisor.IsZero()) TRY(DivideLimbs(Magnitude(), divisor.Magnitude(), whole, rest));
  const bool dividendIsNegative = negative;
  quotient = BigInt(std::move(whole), dividendIsNegative != divisor.negative);
  remainder = BigInt(std::move(rest), dividendIsNegative);
  return kOk;
}

Status BigInt::Div(const BigInt& divisor, BigInt& quotient) const {
  BigInt remainder;
  return DivRem(divisor, quotient, remainder);
}

Status BigInt::Rem(const BigInt& divisor, BigInt& remainder) const {
  BigInt quotient;
  return DivRem(divisor, quotient, remainder);
}

Status BigInt::DivSmall(Limb divisor, BigInt& quotient, Limb& remainder) const {
  BigInt rest;
  TRY(DivRem(BigInt(divisor), quotient, rest));
  remainder = rest.IsZero() ? 0 : rest.Magnitude()[0];
  return kOk;
}

Status BigInt::Shift(int64_t bitsLeft, BigInt& result) const {
  const auto distance = static_cast<size_t>(bitsLeft < 0 ? -bitsLeft : bitsLeft);
  const size_t wholeLimbs = distance / kLimbBits;
  const auto bits = static_cast<unsigned>(distance % kLimbBits);
  LimbVector limbs;
  if (bitsLeft >= 0) {
    TRY(limbs.Reset(wholeLimbs + Magnitude().size() + 1));
    const Limbs r = limbs.MutableView();
    r.back() = ShiftLimbsLeft(r.subspan(wholeLimbs), Magnitude(), bits);
  } else {
    const ConstLimbs kept = Magnitude().subspan(std::min(wholeLimbs, Magnitude().size()));
    TRY(limbs.Reset(kept.size() + 1));
    const Limbs r = limbs.MutableView();
    ShiftLimbsRight(r, kept, bits);
    if (negative && static_cast<size_t>(TrailingZeroBits()) < distance) AddLimbs(r, r, BigIntOne.Magnitude());
  }
  result = BigInt(std::move(limbs), negative);
  return kOk;
}

}  // namespace tamble
