/*
 * Computes X25519 and X448 with one Montgomery ladder, templated on a struct of curve constants
 * and on the field. Multiply checks the sizes, clamps a copy of the scalar, runs the ladder on u
 * and writes the result in little-endian order. A public key is the same multiplication applied to
 * the base point.
 */
#include "pk/ec/xdh.h"

#include "crypto/wiped.h"
#include "pk/ec/curve_id.h"
#include "pk/ec/ec_status.h"
#include "pk/ec/field_algorithms.h"
#include "pk/ec/little_endian.h"
#include "pk/ec/prime_field.h"
#include "pk/ec/special_field.h"

namespace tamble {
namespace {

struct Curve25519 {
  static constexpr size_t kSize = kX25519Size;
  static constexpr size_t kBits = 255;
  // (A - 2) / 4 for the curve's A: (486662 - 2) / 4 = 121665.
  static constexpr Limb kA24 = 121665;
  static constexpr uint8_t kBaseU = 9;
  static constexpr auto kClamp = ClampScalar25519;
  static Field25519 MakeField() { return {}; }
};

struct Curve448 {
  static constexpr size_t kSize = kX448Size;
  static constexpr size_t kBits = 448;
  static constexpr Limb kA24 = 39081;
  static constexpr uint8_t kBaseU = 5;
  static constexpr auto kClamp = ClampScalar448;
  static PrimeField MakeField() { return PrimeField(FindBuiltinCurve(CurveIdToDomainId(CurveId::kX448))->p); }
};

// The mask is all ones to swap or zero to keep. Both cases do the same reads and writes, so timing
// does not tell them apart.
template <size_t kLimbs>
void SwapIf(Limb mask, std::array<Limb, kLimbs>& a, std::array<Limb, kLimbs>& b) {
  for (size_t i = 0; i < kLimbs; ++i) {
    const Limb difference = (a[i] ^ b[i]) & mask;
    a[i] ^= difference;
    b[i] ^= difference;
  }
}

// The u of k P from the u of P (RFC 7748, 5).
template <class Curve, class Field>
ElementOf<Field> Ladder(const Field& f, ByteView k, const ElementOf<Field>& u) {
  const auto a24 = SmallElement(f, Curve::kA24);
  ElementOf<Field> x2 = f.One(), z2{}, x3 = u, z3 = f.One();
  Limb swapped = 0;
  for (size_t i = Curve::kBits; i-- > 0;) {
    const Limb bit = ~LimbIsZero(k[i / 8] >> (i % 8) & 1);
    // Swapping by the xor of this bit and the last undoes the previous swap and makes the new one
    // in a single step. For bits 1, 1 the pairs are already swapped and stay so.
    SwapIf(swapped ^ bit, x2, x3);
    SwapIf(swapped ^ bit, z2, z3);
    swapped = bit;

    const auto a = f.Add(x2, z2);
    const auto b = f.Sub(x2, z2);
    const auto aa = f.Square(a);
    const auto bb = f.Square(b);
    const auto e = f.Sub(aa, bb);
    const auto da = f.Mul(f.Sub(x3, z3), a);
    const auto cb = f.Mul(f.Add(x3, z3), b);
    x3 = f.Square(f.Add(da, cb));
    z3 = f.Mul(u, f.Square(f.Sub(da, cb)));
    x2 = f.Mul(aa, bb);
    z2 = f.Mul(e, f.Add(aa, f.Mul(a24, e)));
  }
  // A clamped scalar is even, so nothing is left swapped.
  return f.Mul(x2, f.Invert(z2));
}

template <class Curve>
Status Multiply(ByteView scalar, ByteView u, MutableByteView out) {
  if (scalar.size() != Curve::kSize || u.size() != Curve::kSize || out.size() != Curve::kSize) {
    return kWrongCurveInputLength;
  }
  // Clamping changes the scalar, and the caller's is a read-only view.
  Wiped<std::array<uint8_t, Curve::kSize>> k;
  std::ranges::copy(scalar, k.begin());
  Curve::kClamp(k);

  const auto f = Curve::MakeField();
  Wiped<ElementOf<decltype(Curve::MakeField())>> number;
  LoadLittleEndian(number, u, Curve::kBits);
  number = f.Leave(Ladder<Curve>(f, k, f.Enter(number)));
  StoreLittleEndian(number, out);
  // The zeros are already in `out` by then, so the caller must heed the status.
  return LimbsAreZero(number) ? kAllZeroSharedSecret : kOk;
}

template <class Curve>
Status PublicKey(ByteView privateKey, ByteBufferBase& publicKey) {
  if (privateKey.size() != Curve::kSize) return kInvalidEcKey;
  const std::array<uint8_t, Curve::kSize> base{Curve::kBaseU};
  TRY(publicKey.Resize(Curve::kSize));
  return Multiply<Curve>(privateKey, base, publicKey.MutableView());
}

}  // namespace

void ClampScalar25519(MutableByteView scalar) {
  // Clears the low three bits, which makes a multiple of 8. In the last byte bit 255 is cleared
  // and bit 254 set: 0xFF becomes 0x7F.
  scalar.front() &= 0xF8;
  scalar.back() = (scalar.back() & 0x3F) | 0x40;
}

void ClampScalar448(MutableByteView scalar) {
  // Clears two bits for a multiple of 4, and sets bit 447.
  scalar.front() &= 0xFC;
  scalar.back() |= 0x80;
}

Status X25519(ByteView scalar, ByteView u, MutableByteView out) { return Multiply<Curve25519>(scalar, u, out); }

Status X448(ByteView scalar, ByteView u, MutableByteView out) { return Multiply<Curve448>(scalar, u, out); }

Status X25519PublicKey(ByteView privateKey, ByteBufferBase& publicKey) {
  return PublicKey<Curve25519>(privateKey, publicKey);
}

Status X448PublicKey(ByteView privateKey, ByteBufferBase& publicKey) {
  return PublicKey<Curve448>(privateKey, publicKey);
}

}  // namespace tamble
