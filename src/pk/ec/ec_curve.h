#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "framework/bytes.h"
#include "framework/status.h"

namespace tamble {

enum class FieldKind : int32_t { kNone = 0x6000, kPrime, kBinary };

/// Domain ids that stand for no parameter set: parameters not yet identified, and parameters that match nothing.
inline constexpr int32_t kUnidentifiedDomain = -1;
inline constexpr int32_t kExplicitDomain = 80;
/// The cofactor of parameters that give none, which no built-in curve has.
inline constexpr int32_t kNoCofactor = 0;

/// The domain parameters of a curve, as big-endian numbers. It owns nothing: it views either constant data or the bytes
/// given to SetExplicit. In the known sets a, b, Gx and Gy are as long as p.
struct EcCurve {
  /// Becomes the parameter set with that domain id. kUnsupportedCurve when there is none.
  Status LoadById(int32_t domainId);
  /// Takes parameters, which must outlive their use here, and identifies them.
  Status SetExplicit(ByteView newP, ByteView newA, ByteView newB, ByteView newGx, ByteView newGy, ByteView newSeed,
                     ByteView newN, int32_t newCofactor);
  /// The domain id. An unidentified curve first becomes the built-in curve that it equals, or else kExplicitDomain.
  int32_t GetId();

  /// Whether p, a, b, the base point and n are equal as numbers, and the cofactors equal.
  bool Equals(const EcCurve& other) const;
  bool IsValid() const;
  /// The bits and the bytes of a field element.
  size_t FieldBits() const;
  size_t FieldSize() const;
  /// The bytes of n, which may be one more than those of a field element: the length of each half of a raw signature.
  size_t OrderSize() const;

  int32_t id = kUnidentifiedDomain;
  FieldKind fieldKind = FieldKind::kNone;
  ByteView p;  // The prime, or the reduction polynomial with bit i the coefficient of x^i.
  ByteView a;
  ByteView b;
  ByteView Gx;
  ByteView Gy;
  ByteView seed;  // Only of the verifiably random curves.
  ByteView n;
  int32_t cofactor = 1;
};

/// The domains that keys can use, and those that only LoadById knows.
std::span<const EcCurve> BuiltinCurves();
std::span<const EcCurve> OtherCurves();

/// The entry of BuiltinCurves with that domain id, or null.
const EcCurve* FindBuiltinCurve(int32_t domainId);
/// OrderSize of the built-in curve with that domain id, or 0.
size_t BuiltinOrderSize(int32_t domainId);

}  // namespace tamble
