#pragma once

#include "framework/text.h"

namespace tamble {

/// Walks a list setting without copying it. Names come trimmed, and empty ones are passed over.
///
///     for (std::string_view name : NameList(text, ',')) ...
class NameList {
 public:
  NameList(std::string_view text, char separator) : rest(text), separator(separator) { ++*this; }

  NameList begin() const { return *this; }
  std::nullptr_t end() const { return nullptr; }
  bool operator==(std::nullptr_t) const { return name.empty(); }
  std::string_view operator*() const { return name; }

  NameList& operator++() {
    for (name = {}; name.empty() && !rest.empty();) {
      const SplitText split = SplitAtChar(rest, separator);
      name = Trimmed(split.before);
      rest = split.after;
    }
    return *this;
  }

 private:
  std::string_view name;
  std::string_view rest;
  char separator;
};

}  // namespace tamble
