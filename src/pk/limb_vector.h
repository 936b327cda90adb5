#pragma once

#include <array>
#include <utility>

#include "framework/status.h"
#include "pk/limbs.h"

namespace tamble {

/// A run of limbs of any length, wiped when it is released. Up to 64 bits need no heap.
class LimbVector {
 public:
  constexpr LimbVector() = default;
  constexpr explicit LimbVector(uint64_t value)
      : count(value == 0 ? 0 : 1 + (value >> kLimbBits != 0 ? 1 : 0)),
        small{static_cast<Limb>(value), static_cast<Limb>(value >> kLimbBits)} {}
  LimbVector(LimbVector&& other) noexcept { *this = std::move(other); }
  LimbVector& operator=(LimbVector&& other) noexcept;
  constexpr ~LimbVector() {
    if (heap != nullptr) Release();
  }

  /// Becomes `newCount` zero limbs.
  Status Reset(size_t newCount);
  /// Drops the zero limbs at the top.
  void Normalize() { count = SignificantLimbs(View()).size(); }

  ConstLimbs View() const { return {heap != nullptr ? heap : small.data(), count}; }
  Limbs MutableView() { return {heap != nullptr ? heap : small.data(), count}; }

 private:
  void Release();

  Limb* heap = nullptr;
  size_t count = 0;
  std::array<Limb, 2> small{};
};

/// Long division of magnitudes without leading zeros. The divisor is not zero.
Status DivideLimbs(ConstLimbs dividend, ConstLimbs divisor, LimbVector& quotient, LimbVector& remainder);

/// Returns the remainder. `quotient` is as long as the dividend, or empty when it is not wanted.
Limb DivideByLimb(ConstLimbs dividend, Limb divisor, Limbs quotient = {});

}  // namespace tamble
