#pragma once

#include <concepts>
#include <initializer_list>
#include <string_view>

#include "framework/bytes.h"
#include "framework/status.h"

namespace tamble {

/// Marks a number that is to be written as "0x%x".
struct Hex {
  template <std::integral T>
  constexpr explicit Hex(T value) : value(static_cast<uint32_t>(value)) {}
  uint32_t value;
};

/// One part of a text that is being put together: a text, bytes, a character, or a number in decimal.
/// It borrows what it is made from, so it serves only as a parameter:
///
///     TRY(head.AppendAll({"Host: ", host, ':', port, "\r\n"}));
class TextPiece {
 public:
  TextPiece(const char* text) : text(text != nullptr ? text : "") {}
  TextPiece(std::string_view text) : text(text) {}
  template <std::convertible_to<ByteView> Bytes>
  TextPiece(const Bytes& bytes) : text(AsText(bytes)) {}
  TextPiece(char c) : text(digits, 1), digits{c} {}
  template <std::integral T>
  TextPiece(T value) : TextPiece(static_cast<uint64_t>(value), std::is_signed_v<T>) {}
  TextPiece(Status status) : TextPiece(status.Code()) {}
  TextPiece(Hex number);
  TextPiece(bool) = delete;  // Say whether "True" or 1 is meant.

  TextPiece(const TextPiece&) = delete;
  TextPiece& operator=(const TextPiece&) = delete;

  std::string_view Text() const { return text; }

 private:
  TextPiece(uint64_t bits, bool isSigned);
  void SetNumber(std::string_view prefix, uint64_t magnitude, unsigned base);

  std::string_view text;
  char digits[20];  // Holds "-9223372036854775808" and "18446744073709551615".
};

using TextPieces = std::initializer_list<TextPiece>;

}  // namespace tamble
