#pragma once

#include "framework/memory.h"

namespace tamble {

/// A plain value, such as a key schedule, that is zeroed when it goes out of scope.
template <typename T>
struct Wiped : T {
  using T::T;
  Wiped() : T() {}
  Wiped(const T& value) : T(value) {}
  Wiped(const Wiped&) = default;
  Wiped& operator=(const Wiped&) = default;
  ~Wiped() { Wipe(static_cast<T&>(*this)); }
};

}  // namespace tamble
