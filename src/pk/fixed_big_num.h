#pragma once

#include <array>

#include "framework/bytes.h"
#include "pk/limbs.h"
#include "pk/pk_status.h"

namespace tamble {

/// An unsigned number of a chosen width that never allocates and is wiped when it dies. It converts to a run of limbs,
/// so its arithmetic is that of limbs.h and montgomery.h.
class FixedBigNum {
 public:
  static constexpr size_t kCapacity = 384;

  /// Zero, `width` limbs wide. `width` is at most kCapacity.
  explicit FixedBigNum(size_t width = 0);
  FixedBigNum(const FixedBigNum&) = delete;
  FixedBigNum& operator=(const FixedBigNum&) = delete;
  ~FixedBigNum();

  /// These set the width too: leading zeros count. kFixedNumberOverflow above the capacity.
  Status Reset(size_t newWidth);
  Status Load(ByteView bigEndian);
  Status Assign(ConstLimbs value);

  size_t size() const { return width; }
  Limb* data() { return limbs.data(); }
  const Limb* data() const { return limbs.data(); }
  Limb* begin() { return data(); }
  Limb* end() { return data() + width; }
  const Limb* begin() const { return data(); }
  const Limb* end() const { return data() + width; }
  Limb& operator[](size_t i) { return limbs[i]; }
  Limb operator[](size_t i) const { return limbs[i]; }

 private:
  size_t width;
  std::array<Limb, kCapacity> limbs;
};

}  // namespace tamble
