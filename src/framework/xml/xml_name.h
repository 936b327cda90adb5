#pragma once

// The characters of XML names, as bytes of ISO 8859-1.

#include "framework/text.h"

namespace tamble {

constexpr bool IsXmlNameStart(char c, bool allowDigit) {
  const auto byte = static_cast<uint8_t>(c);
  return IsAsciiLetter(c) || c == ':' || c == '_' || (byte >= 0xC0 && byte != 0xD7 && byte != 0xF7) ||
         (allowDigit && IsDigit(c));
}

constexpr bool IsXmlNameCharacter(char c) { return IsXmlNameStart(c, true) || c == '-' || c == '.' || c == '\xB7'; }

}  // namespace tamble
