/*
 * Answers questions about a curve from one constant table. Find uses the numeric value of a
 * CurveId as the row index, and CurveOidToId goes the other way, searching the rows and turning
 * the index into an id.
 */
#include "pk/ec/curve_id.h"

#include <iterator>

namespace tamble {
namespace {

// The defaults are what the lookups return for an unknown curve.
struct CatalogueEntry {
  std::string_view name;
  std::string_view oid;
  int32_t fieldSize = -1;
  // Not unique: ed25519 and x25519 share 3, so a domain id does not lead back to one CurveId.
  int32_t domainId = -1;
};

// In the order of CurveId.
constexpr CatalogueEntry kCatalogue[] = {
    {"secp256r1", "1.2.840.10045.3.1.7", 32, 0},
    {"secp384r1", "1.3.132.0.34", 48, 1},
    {"secp521r1", "1.3.132.0.35", 66, 2},
    {"ed25519", "1.3.101.112", 32, 3},
    {"ed448", "1.3.101.113", 57, 4},
    {"x25519", "1.3.101.110", 32, 3},
    {"x448", "1.3.101.111", 56, 4},
    {"secp160k1", "1.3.132.0.9", 20, 7},
    {"secp192k1", "1.3.132.0.31", 24, 10},
    {"secp224k1", "1.3.132.0.32", 28, 12},
    {"secp256k1", "1.3.132.0.10", 32, 14},
    {"brainpoolp160r1", "1.3.36.3.3.2.8.1.1.1", 20, 64},
    {"brainpoolp192r1", "1.3.36.3.3.2.8.1.1.3", 24, 66},
    {"brainpoolp224r1", "1.3.36.3.3.2.8.1.1.5", 28, 68},
    {"brainpoolp256r1", "1.3.36.3.3.2.8.1.1.7", 32, 70},
    {"brainpoolp320r1", "1.3.36.3.3.2.8.1.1.9", 40, 72},
    {"brainpoolp384r1", "1.3.36.3.3.2.8.1.1.11", 48, 74},
    {"brainpoolp512r1", "1.3.36.3.3.2.8.1.1.13", 64, 76},
    {"brainpoolp160t1", "1.3.36.3.3.2.8.1.1.2", 20, 65},
    {"brainpoolp192t1", "1.3.36.3.3.2.8.1.1.4", 24, 67},
    {"brainpoolp224t1", "1.3.36.3.3.2.8.1.1.6", 28, 69},
    {"brainpoolp256t1", "1.3.36.3.3.2.8.1.1.8", 32, 71},
    {"brainpoolp320t1", "1.3.36.3.3.2.8.1.1.10", 40, 73},
    {"brainpoolp384t1", "1.3.36.3.3.2.8.1.1.12", 48, 75},
    {"brainpoolp512t1", "1.3.36.3.3.2.8.1.1.14", 64, 77},
};
// Catches a missing or surplus row but not two swapped ones, which would give each curve the
// other's data.
static_assert(std::size(kCatalogue) == kCurveCount);

CatalogueEntry Find(CurveId id) {
  // kUnknown, -1, becomes the largest size_t, so one comparison rejects ids on either side of the
  // table.
  const auto index = static_cast<size_t>(id);
  return index < std::size(kCatalogue) ? kCatalogue[index] : CatalogueEntry{};
}

}  // namespace

int32_t CurveFieldSize(CurveId id) { return Find(id).fieldSize; }

int32_t CurveIdToDomainId(CurveId id) { return Find(id).domainId; }

CurveId CurveOidToId(std::string_view oid) {
  for (int32_t i = 0; i < kCurveCount; ++i) {
    if (kCatalogue[i].oid == oid) return static_cast<CurveId>(i);
  }
  return CurveId::kUnknown;
}

// The view is of a string literal and stays valid throughout the run.
std::string_view CurveIdToOid(CurveId id) { return Find(id).oid; }

std::string_view CurveIdToName(CurveId id) { return Find(id).name; }

}  // namespace tamble
