#include "framework/percent_encoding.h"

namespace tamble {

Status AppendUrlEncoded(ByteBufferBase& out, std::string_view text, std::string_view alsoKept) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  ByteBufferBase::Scratch encoded(out);
  for (const char c : text) {
    if (IsAsciiLetter(c) || IsDigit(c) || Contains(alsoKept, c)) {
      TRY(encoded.AppendByte(c));
    } else {
      const auto byte = static_cast<uint8_t>(c);
      TRY(encoded.AppendAll({'%', kDigits[byte >> 4], kDigits[byte & 0x0F]}));
    }
  }
  return out.Append(encoded);
}

}  // namespace tamble
