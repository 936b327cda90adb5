#pragma once

#include <iterator>

namespace tamble {

/// The first row of a table whose member `key` equals `value`; nullptr when none does.
template <typename Table, typename Member, typename Value>
constexpr auto FindRow(const Table& table, Member key, const Value& value) -> decltype(&*std::begin(table)) {
  for (const auto& row : table) {
    if (row.*key == value) return &row;
  }
  return nullptr;
}

/// The first row of a table that `matches`; nullptr when none does.
template <typename Table, typename Matches>
constexpr auto FindRowIf(const Table& table, Matches matches) -> decltype(&*std::begin(table)) {
  for (const auto& row : table) {
    if (matches(row)) return &row;
  }
  return nullptr;
}

}  // namespace tamble
