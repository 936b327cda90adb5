#pragma once

#include "framework/packed_string_list.h"

namespace tamble {

/// Header fields in their order of arrival.
class HeaderList {
 public:
  size_t Count() const { return entries.Count() / 2; }
  /// Empty at or beyond the count.
  std::string_view NameAt(size_t index) const { return entries.At(2 * index); }
  std::string_view ValueAt(size_t index) const { return entries.At(2 * index + 1); }

  /// The value of the first field of that name, in any case; empty when there is none.
  std::string_view ValueOf(std::string_view name) const;

  /// An empty name marks a folded line, which continues the last value.
  Status Add(std::string_view name, std::string_view value);
  void Clear() { entries.Clear(); }

 private:
  PackedStringList entries;  // Names and values in turn.
};

}  // namespace tamble
