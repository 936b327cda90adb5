#include "pk/limb_vector.h"

#include <bit>
#include <cstdlib>
#include <limits>

namespace tamble {
namespace {

constexpr WideLimb kLargestLimb = std::numeric_limits<Limb>::max();

// The next quotient limb of `window`, which is one limb longer than the divisor, or one too many. The divisor has two
// limbs or more and its top bit is set (Knuth, TAOCP 4.3.1, algorithm D).
Limb EstimateQuotient(ConstLimbs window, ConstLimbs divisor) {
  const size_t n = divisor.size();
  const WideLimb top = WideLimb{window[n]} << kLimbBits | window[n - 1];
  WideLimb estimate = std::min(top / divisor[n - 1], kLargestLimb);
  WideLimb rest = top - estimate * divisor[n - 1];
  while (rest <= kLargestLimb && estimate * divisor[n - 2] > (rest << kLimbBits | window[n - 2])) {
    --estimate;
    rest += divisor[n - 1];
  }
  return static_cast<Limb>(estimate);
}

// window -= divisor * factor; true when the result is negative.
bool SubtractMultiple(Limbs window, ConstLimbs divisor, Limb factor) {
  WideLimb owed = 0;
  for (size_t i = 0; i < window.size(); ++i) {
    if (i < divisor.size()) owed += WideLimb{divisor[i]} * factor;
    const auto low = static_cast<Limb>(owed);
    owed = (owed >> kLimbBits) + (window[i] < low ? 1 : 0);
    window[i] -= low;
  }
  return owed != 0;
}

}  // namespace

LimbVector& LimbVector::operator=(LimbVector&& other) noexcept {
  if (this == &other) return *this;
  Release();
  heap = std::exchange(other.heap, nullptr);
  count = std::exchange(other.count, 0);
  small = other.small;
  return *this;
}

Status LimbVector::Reset(size_t newCount) {
  Release();
  if (newCount > small.size()) {
    // The limit keeps every bit count within 32 bits.
    if (newCount <= kMaxSize / kLimbBits) heap = static_cast<Limb*>(std::calloc(newCount, kLimbBytes));
    if (heap == nullptr) return kOutOfMemory;
  }
  count = newCount;
  return kOk;
}

void LimbVector::Release() {
  Wipe(MutableView().data(), View().size_bytes());
  std::free(std::exchange(heap, nullptr));
  count = 0;
  small = {};
}

Limb DivideByLimb(ConstLimbs dividend, Limb divisor, Limbs quotient) {
  WideLimb rest = 0;
  for (size_t i = dividend.size(); i-- > 0;) {
    rest = rest << kLimbBits | dividend[i];
    if (!quotient.empty()) quotient[i] = static_cast<Limb>(rest / divisor);
    rest %= divisor;
  }
  return static_cast<Limb>(rest);
}

Status DivideLimbs(ConstLimbs dividend, ConstLimbs divisor, LimbVector& quotient, LimbVector& remainder) {
  const size_t length = std::max(dividend.size(), divisor.size());
  TRY(quotient.Reset(length - divisor.size() + 1));
  if (divisor.size() == 1) {
    remainder = LimbVector(DivideByLimb(dividend, divisor[0], quotient.MutableView()));
    return kOk;
  }

  const auto shift = static_cast<unsigned>(std::countl_zero(divisor.back()));
  LimbVector scaled;
  TRY(scaled.Reset(divisor.size()));
  ShiftLimbsLeft(scaled.MutableView(), divisor, shift);
  divisor = scaled.View();
  TRY(remainder.Reset(length + 1));
  const Limbs rest = remainder.MutableView();
  rest[dividend.size()] = ShiftLimbsLeft(rest, dividend, shift);

  for (size_t i = quotient.View().size(); i-- > 0;) {
    const Limbs window = rest.subspan(i, divisor.size() + 1);
    Limb digit = EstimateQuotient(window, divisor);
    if (SubtractMultiple(window, divisor, digit)) {
      AddLimbs(window, window, divisor);
      --digit;
    }
    quotient.MutableView()[i] = digit;
  }
  ShiftLimbsRight(rest, rest, shift);
  return kOk;
}

}  // namespace tamble
