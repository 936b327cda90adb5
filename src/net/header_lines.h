#pragma once

#include "framework/text.h"

namespace tamble {

/// Takes the first header field from `lines`: its line and any folded ones after it, each with its line end.
inline std::string_view TakeHeaderField(std::string_view& lines) {
  size_t end = lines.find('\n');
  while (end != kNotFound && lines.find_first_of(" \t", end) == end + 1) end = lines.find('\n', end + 1);
  const std::string_view field = end == kNotFound ? lines : lines.substr(0, end + 1);
  lines.remove_prefix(field.size());
  return field;
}

inline bool IsHeaderNamed(std::string_view field, std::string_view name) {
  return EqualsIgnoreCase(Trimmed(SplitAtChar(field, ':').before), name);
}

}  // namespace tamble
