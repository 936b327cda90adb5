#pragma once

#include "framework/byte_buffer.h"

namespace tamble {

enum class LetterCase { kMatters, kIgnored };

/// A non-empty item of a list whose items are joined by a separator, such as a folder of PATH.
struct ListItem {
  std::string_view text;
  std::string_view separator;
  LetterCase letterCase = LetterCase::kMatters;

  /// Where the item first stands whole in the list, or kNotFound. An item that begins or ends with the separator
  /// brings that boundary with it. With an empty separator, any substring is an item.
  size_t FindIn(std::string_view list) const;
  bool IsIn(std::string_view list) const { return FindIn(list) != kNotFound; }

  /// Adds the item at the end, after a separator unless the list is empty or ends with one.
  Status AppendTo(ByteBufferBase& list) const;

  /// Removes every occurrence, each with one separator: the one before it, if there is one.
  Status RemoveFrom(ByteBufferBase& list) const;
};

}  // namespace tamble
