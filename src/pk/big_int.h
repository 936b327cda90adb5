#pragma once

#include <string_view>

#include "framework/byte_buffer.h"
#include "pk/limb_vector.h"
#include "pk/pk_status.h"

namespace tamble {

class RandomSource;

/// A signed integer of any size. Copying can fail, so it is spelt Assign(); moving cannot.
///
/// An operation writes its result to its last argument, which may be one of the operands and is left alone on failure.
/// Only ModPow() hides its operands from a timing observer; other work on secrets goes through montgomery.h.
class BigInt {
 public:
  constexpr BigInt() = default;
  constexpr explicit BigInt(int64_t value)
      : magnitude(value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value)), negative(value < 0) {}
  static constexpr BigInt FromInt64(int64_t value) { return BigInt(value); }

  // Setting. A `sign` below 0 makes the value negative.

  void Clear() { *this = BigInt(); }
  Status Assign(const BigInt& other) { return FromLimbs(other.Magnitude(), other.Sign()); }
  Status FromLimbs(ConstLimbs limbs, int sign = 1);
  /// From an unsigned big-endian number.
  Status SetBytes(ByteView bytes, int sign = 1);
  /// From big-endian two's complement, the content of a DER INTEGER.
  Status SetSignedBytes(ByteView bytes);
  /// From digits of a radix from 2 to 32, which are not checked. Any other radix gives zero.
  Status ParseDigits(std::string_view digits, uint32_t radix, int sign = 1);
  /// A random positive value of exactly `bits` bits.
  Status Random(size_t bits, RandomSource& source);

  // Reading.

  /// Replaces `out` with the shortest big-endian two's complement: a set top bit gets a zero byte in front.
  Status ToBytes(ByteBufferBase& out) const;
  /// Replaces `out` with the magnitude, without leading zeros.
  Status ToUnsignedBytes(ByteBufferBase& out) const;
  /// Appends the magnitude in exactly `width` bytes; kOutOfRange when it needs more.
  Status AppendUnsignedBytes(size_t width, ByteBufferBase& out) const;
  /// Without leading zeros.
  ConstLimbs Magnitude() const { return magnitude.View(); }

  bool IsZero() const { return Magnitude().empty(); }
  /// -1, 0 or 1.
  int Sign() const { return IsZero() ? 0 : (negative ? -1 : 1); }
  int Compare(const BigInt& other) const;
  bool Equals(const BigInt& other) const { return Compare(other) == 0; }

  // These four see a negative value in two's complement.

  /// Without the sign bit.
  size_t BitLength() const;
  bool TestBit(size_t bit) const;
  Limb GetLimb(int32_t index) const;
  /// -1 for zero.
  int32_t TrailingZeroBits() const;

  // Arithmetic.

  Status Negate(BigInt& result) const { return result.FromLimbs(Magnitude(), -Sign()); }
  Status Abs(BigInt& result) const { return result.FromLimbs(Magnitude()); }
  Status Add(const BigInt& other, BigInt& sum) const { return AddSigned(other.Magnitude(), other.negative, sum); }
  Status Sub(const BigInt& other, BigInt& difference) const {
    return AddSigned(other.Magnitude(), !other.negative, difference);
  }
  Status Mul(const BigInt& other, BigInt& product) const;
  Status Square(BigInt& result) const;
  Status Pow(int32_t power, BigInt& result) const;

  /// The quotient rounds toward zero and the remainder has the dividend's sign. Dividing by zero gives zero for both.
  Status DivRem(const BigInt& divisor, BigInt& quotient, BigInt& remainder) const;
  Status Div(const BigInt& divisor, BigInt& quotient) const;
  Status Rem(const BigInt& divisor, BigInt& remainder) const;
  /// The remainder is that of the magnitude.
  Status DivSmall(Limb divisor, BigInt& quotient, Limb& remainder) const;

  /// A right shift rounds down. A negative count shifts the other way.
  Status ShiftLeft(int32_t bits, BigInt& result) const { return Shift(bits, result); }
  Status ShiftRight(int32_t bits, BigInt& result) const { return Shift(-int64_t{bits}, result); }

  // Modular arithmetic (big_int_modular.cpp). Results lie in [0, modulus); a modulus below 1 is kModulusNotPositive.

  Status Mod(const BigInt& modulus, BigInt& residue) const;
  Status ModMul(const BigInt& other, const BigInt& modulus, BigInt& product) const;
  /// kNoModularInverse when the two share a factor.
  Status ModInverse(const BigInt& modulus, BigInt& inverse) const;
  /// A negative exponent asks for the inverse. With an odd modulus that fits a FixedBigNum, the time shows only the
  /// length of an exponent of more than 32 bits.
  Status ModPow(const BigInt& exponent, const BigInt& modulus, BigInt& result) const;
  /// Plain square-and-multiply by the exponent's magnitude.
  Status ModPowBinary(const BigInt& exponent, const BigInt& modulus, BigInt& result) const;

 private:
  BigInt(LimbVector limbs, bool isNegative);

  Status AddSigned(ConstLimbs other, bool otherIsNegative, BigInt& sum) const;
  Status Shift(int64_t bitsLeft, BigInt& result) const;

  LimbVector magnitude;
  bool negative = false;
};

inline constexpr BigInt BigIntZero{0};
inline constexpr BigInt BigIntOne{1};

}  // namespace tamble
