#include "pk/limbs.h"

#include <bit>

namespace tamble {
namespace {

constexpr Limb Low(WideLimb value) { return static_cast<Limb>(value); }
constexpr Limb High(WideLimb value) { return static_cast<Limb>(value >> kLimbBits); }
constexpr Limb LimbOrZero(ConstLimbs a, size_t index) { return index < a.size() ? a[index] : 0; }

// The byte of weight 256^index.
uint8_t ByteOf(ConstLimbs a, size_t index) { return static_cast<uint8_t>(LimbBits(a, 8 * index, 8)); }

Limb AddMasked(Limbs r, ConstLimbs a, ConstLimbs b, Limb mask) {
  Limb carry = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    const WideLimb sum = WideLimb{a[i]} + (LimbOrZero(b, i) & mask) + carry;
    r[i] = Low(sum);
    carry = High(sum);
  }
  return carry;
}

Limb SubMasked(Limbs r, ConstLimbs a, ConstLimbs b, Limb mask) {
  Limb borrow = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    const WideLimb difference = WideLimb{a[i]} - (LimbOrZero(b, i) & mask) - borrow;
    r[i] = Low(difference);
    borrow = High(difference) & 1;
  }
  return borrow;
}

}  // namespace

bool LoadLimbs(Limbs r, ByteView bigEndian) {
  std::fill(r.begin(), r.end(), 0);
  Limb excess = 0;
  for (size_t i = 0; i < bigEndian.size(); ++i) {
    const Limb byte = bigEndian[bigEndian.size() - 1 - i];
    (i / kLimbBytes < r.size() ? r[i / kLimbBytes] : excess) |= byte << 8 * (i % kLimbBytes);
  }
  return excess == 0;
}

bool StoreLimbs(ConstLimbs a, MutableByteView bigEndian) {
  for (size_t i = 0; i < bigEndian.size(); ++i) bigEndian[bigEndian.size() - 1 - i] = ByteOf(a, i);
  Limb excess = 0;
  for (size_t i = bigEndian.size(); i < a.size() * kLimbBytes; ++i) excess |= ByteOf(a, i);
  return excess == 0;
}

Limb AddLimbs(Limbs r, ConstLimbs a, ConstLimbs b) { return AddMasked(r, a, b, ~Limb{0}); }
Limb SubLimbs(Limbs r, ConstLimbs a, ConstLimbs b) { return SubMasked(r, a, b, ~Limb{0}); }
Limb AddLimbsIf(Limb mask, Limbs r, ConstLimbs b) { return AddMasked(r, r, b, mask); }
Limb SubLimbsIf(Limb mask, Limbs r, ConstLimbs b) { return SubMasked(r, r, b, mask); }

void CopyLimbsIf(Limb mask, Limbs r, ConstLimbs a) {
  for (size_t i = 0; i < r.size(); ++i) r[i] ^= (r[i] ^ a[i]) & mask;
}

void LookUpLimbs(Limbs r, ConstLimbs table, Limb index) {
  std::fill(r.begin(), r.end(), 0);
  for (Limb entry = 0; !table.empty(); ++entry, table = table.subspan(r.size())) {
    CopyLimbsIf(ct::IsEqual(entry, index), r, table);
  }
}

void MulLimbs(Limbs r, ConstLimbs a, ConstLimbs b) {
  std::fill_n(r.begin(), a.size(), 0);
  for (size_t i = 0; i < b.size(); ++i) r[a.size() + i] = MulAddLimbs(r.subspan(i), a, b[i]);
}

void SquareLimbs(Limbs r, ConstLimbs a) {
  // Each product of two different limbs is formed once, and doubled while the squares are added.
  std::fill_n(r.begin(), a.size(), 0);
  for (size_t i = 0; i < a.size(); ++i) r[a.size() + i] = MulAddLimbs(r.subspan(2 * i + 1), a.subspan(i + 1), a[i]);
  Limb carry = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    const WideLimb square = WideLimb{a[i]} * a[i];
    const WideLimb low = 2 * WideLimb{r[2 * i]} + Low(square) + carry;
    const WideLimb high = 2 * WideLimb{r[2 * i + 1]} + High(square) + High(low);
    r[2 * i] = Low(low);
    r[2 * i + 1] = Low(high);
    carry = High(high);
  }
}

Limb ShiftLimbsLeft(Limbs r, ConstLimbs a, unsigned bits) {
  Limb carry = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    const WideLimb shifted = WideLimb{a[i]} << bits;
    r[i] = Low(shifted) | carry;
    carry = High(shifted);
  }
  return carry;
}

void ShiftLimbsRight(Limbs r, ConstLimbs a, unsigned bits) {
  for (size_t i = 0; i < a.size(); ++i) r[i] = LimbBits(a, i * kLimbBits + bits, kLimbBits);
}

Limb LimbsAreZero(ConstLimbs a) {
  Limb bits = 0;
  for (const Limb limb : a) bits |= limb;
  return ct::IsZero(bits);
}

Limb LimbsAreEqual(ConstLimbs a, ConstLimbs b) {
  Limb difference = 0;
  for (size_t i = 0; i < a.size(); ++i) difference |= a[i] ^ b[i];
  return ct::IsZero(difference);
}

Limb LimbsAreLess(ConstLimbs a, ConstLimbs b) {
  Limb borrow = 0;
  for (size_t i = 0; i < a.size(); ++i) borrow = High(WideLimb{a[i]} - b[i] - borrow) & 1;
  return ct::MaskFromBit(borrow);
}

Limb LimbBits(ConstLimbs a, size_t position, unsigned count) {
  const size_t index = position / kLimbBits;
  const WideLimb pair = WideLimb{LimbOrZero(a, index + 1)} << kLimbBits | LimbOrZero(a, index);
  return Low(pair >> position % kLimbBits) & Low((WideLimb{1} << count) - 1);
}

ConstLimbs SignificantLimbs(ConstLimbs a) {
  while (!a.empty() && a.back() == 0) a = a.first(a.size() - 1);
  return a;
}

size_t LimbBitLength(ConstLimbs a) {
  a = SignificantLimbs(a);
  return a.empty() ? 0 : a.size() * kLimbBits - std::countl_zero(a.back());
}

}  // namespace tamble
