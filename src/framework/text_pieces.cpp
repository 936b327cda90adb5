#include "framework/text_pieces.h"

namespace tamble {

TextPiece::TextPiece(Hex number) { SetNumber("0x", number.value, 16); }

TextPiece::TextPiece(uint64_t bits, bool isSigned) {
  const bool negative = isSigned && static_cast<int64_t>(bits) < 0;
  SetNumber(negative ? "-" : "", negative ? 0 - bits : bits, 10);
}

void TextPiece::SetNumber(std::string_view prefix, uint64_t magnitude, unsigned base) {
  char* first = std::end(digits);
  do {
    *--first = "0123456789abcdef"[magnitude % base];
    magnitude /= base;
  } while (magnitude != 0);
  first = std::copy_backward(prefix.begin(), prefix.end(), first);
  text = {first, std::end(digits)};
}

}  // namespace tamble
