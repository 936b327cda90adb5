#pragma once

#include <cstdint>
#include <string_view>

namespace tamble {

/// The curve of a key.
enum class CurveId : int32_t {
  kUnknown = -1,
  kSecp256r1,
  kSecp384r1,
  kSecp521r1,
  kEd25519,
  kEd448,
  kX25519,
  kX448,
  kSecp160k1,
  kSecp192k1,
  kSecp224k1,
  kSecp256k1,
  kBrainpoolP160r1,
  kBrainpoolP192r1,
  kBrainpoolP224r1,
  kBrainpoolP256r1,
  kBrainpoolP320r1,
  kBrainpoolP384r1,
  kBrainpoolP512r1,
  kBrainpoolP160t1,
  kBrainpoolP192t1,
  kBrainpoolP224t1,
  kBrainpoolP256t1,
  kBrainpoolP320t1,
  kBrainpoolP384t1,
  kBrainpoolP512t1,
};

inline constexpr int32_t kCurveCount = 25;

/// The bytes of a coordinate, or of a key string on the Edwards and Montgomery curves. -1 for an unknown curve.
int32_t CurveFieldSize(CurveId id);
/// The id of the curve's EcCurve. -1 for an unknown curve.
int32_t CurveIdToDomainId(CurveId id);
/// The curve of a dotted object identifier, or kUnknown.
CurveId CurveOidToId(std::string_view oid);
/// Both are empty for an unknown curve.
std::string_view CurveIdToOid(CurveId id);
std::string_view CurveIdToName(CurveId id);

}  // namespace tamble
