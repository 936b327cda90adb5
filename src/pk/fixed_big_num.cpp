/*
 * Keeps a number in a fixed array of limbs, of which the first `width` count and are wiped at the
 * end.
 */
#include "pk/fixed_big_num.h"

namespace tamble {

FixedBigNum::FixedBigNum(size_t width) : width(std::min(width, kCapacity)) { std::fill(begin(), end(), 0); }

FixedBigNum::~FixedBigNum() { Wipe(data(), width * kLimbBytes); }

Status FixedBigNum::Reset(size_t newWidth) {
  if (newWidth > kCapacity) return kFixedNumberOverflow;
  // Covers the old width too: shrinking from 8 limbs to 4 clears all 8, though the destructor will
  // wipe only 4.
  std::fill_n(data(), std::max(width, newWidth), 0);
  width = newWidth;
  return kOk;
}

Status FixedBigNum::Load(ByteView bigEndian) {
  TRY(Reset(LimbsForBytes(bigEndian.size())));
  return LoadLimbs(*this, bigEndian) ? kOk : kFixedNumberOverflow;
}

Status FixedBigNum::Assign(ConstLimbs value) {
  TRY(Reset(value.size()));
  std::copy(value.begin(), value.end(), begin());
  return kOk;
}

}  // namespace tamble
