#pragma once

#include "support/test.h"

namespace tamble {

/// Puts a function in the place of an EntryPoint until the end of the scope.
template <auto& kEntry>
struct FakeEntryPoint : ScopedValue<std::remove_reference_t<decltype(kEntry)>> {
  FakeEntryPoint(auto function) : FakeEntryPoint::ScopedValue(kEntry, function) {}
};

}  // namespace tamble
