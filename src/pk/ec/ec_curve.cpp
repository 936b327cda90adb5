/*
 * Finds domain parameters by id and recognises explicit ones by their numbers. LoadById searches
 * the built-in curves first and then the others, while GetId compares with the built-in ones only.
 * A match replaces the whole struct, so its views then point to the table and no longer to the
 * caller's bytes.
 */
#include "pk/ec/ec_curve.h"

#include <algorithm>

#include "framework/table_lookup.h"
#include "pk/ec/ec_numbers.h"
#include "pk/ec/ec_status.h"
#include "pk/number_bytes.h"

namespace tamble {
namespace {

// The seed is left out, so parameters match a built-in curve with or without it.
constexpr ByteView EcCurve::*kDefiningNumbers[] = {&EcCurve::p,  &EcCurve::a,  &EcCurve::b,
                                                   &EcCurve::Gx, &EcCurve::Gy, &EcCurve::n};

// RFC 4357 repeats two of its sets under other names.
constexpr int32_t kCryptoProA = 59;
constexpr int32_t kCryptoProC = 61;
constexpr int32_t kCryptoProXchA = 62;
constexpr int32_t kCryptoProXchB = 63;

const EcCurve* Find(std::span<const EcCurve> curves, int32_t domainId) {
  return FindRow(curves, &EcCurve::id, domainId);
}

const EcCurve* FindParameterSet(int32_t domainId) {
  if (domainId == kCryptoProXchA) domainId = kCryptoProA;
  if (domainId == kCryptoProXchB) domainId = kCryptoProC;
  const EcCurve* builtin = FindBuiltinCurve(domainId);
  return builtin ? builtin : Find(OtherCurves(), domainId);
}

}  // namespace

const EcCurve* FindBuiltinCurve(int32_t domainId) { return Find(BuiltinCurves(), domainId); }

size_t BuiltinOrderSize(int32_t domainId) {
  const EcCurve* curve = FindBuiltinCurve(domainId);
  return curve ? curve->OrderSize() : 0;
}

Status EcCurve::LoadById(int32_t domainId) {
  if (domainId == kExplicitDomain) {
    // Without a field kind and p, IsValid stays false, whatever the other numbers still hold.
    fieldKind = FieldKind::kNone;
    p = {};
  } else if (const EcCurve* known = FindParameterSet(domainId)) {
    *this = *known;
  } else {
    return kUnsupportedCurve;
  }
  // The id asked for, not that of the row: 62 loads the numbers of 59 but remains 62.
  id = domainId;
  return kOk;
}

Status EcCurve::SetExplicit(ByteView newP, ByteView newA, ByteView newB, ByteView newGx, ByteView newGy,
                            ByteView newSeed, ByteView newN, int32_t newCofactor) {
  *this = {id, fieldKind, newP, newA, newB, newGx, newGy, newSeed, newN, newCofactor};
  GetId();
  return kOk;
}

int32_t EcCurve::GetId() {
  if (id != kUnidentifiedDomain) return id;
  // Stands when nothing matches; a match overwrites it with the built-in id.
  id = kExplicitDomain;
  for (const EcCurve& builtin : BuiltinCurves()) {
    if (Equals(builtin)) *this = builtin;
  }
  return id;
}

// The cofactor too: parameters that give another one, or none, describe another group, whatever its numbers.
bool EcCurve::Equals(const EcCurve& other) const {
  return cofactor == other.cofactor &&
         std::ranges::all_of(kDefiningNumbers, [&](auto number) { return NumEqual(this->*number, other.*number); });
}

bool EcCurve::IsValid() const {
  // An id of -1 fails, so an unidentified curve has to go through GetId first.
  return id >= 0 && id <= kExplicitDomain && fieldKind != FieldKind::kNone &&
         std::ranges::none_of(kDefiningNumbers, [&](auto number) { return (this->*number).empty(); });
}

// A reduction polynomial of degree m has m + 1 bits: 164 bits mean a field of 163, whose elements
// take (163 + 7) / 8 = 21 bytes.
size_t EcCurve::FieldBits() const { return SignificantBits(p) - (fieldKind == FieldKind::kBinary ? 1 : 0); }

size_t EcCurve::FieldSize() const { return fieldKind == FieldKind::kBinary ? (FieldBits() + 7) / 8 : p.size(); }

size_t EcCurve::OrderSize() const { return SignificantBytes(n).size(); }

}  // namespace tamble
