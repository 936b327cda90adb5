#include "plugin/url_encoding.h"

#include "framework/code_page.h"
#include "framework/percent_encoding.h"
#include "framework/unicode.h"

namespace tamble {
namespace {

constexpr uint32_t kGbkCodePage = 936;
constexpr std::string_view kUnreservedMarks = "*-._~";

constexpr bool IsGbkLead(uint8_t byte) { return byte >= 0x81 && byte <= 0xFE; }
constexpr bool IsGbkTrail(uint8_t byte) { return byte >= 0x40 && byte <= 0xFE; }

/// Whether every byte beyond ASCII belongs to a two-byte character.
bool IsGbk936Text(ByteView text) {
  while (!text.empty()) {
    const bool isAscii = IsAsciiBytes(text.first(1));
    if (!isAscii && (text.size() < 2 || !IsGbkLead(text[0]) || !IsGbkTrail(text[1]))) return false;
    text = text.subspan(isAscii ? 1 : 2);
  }
  return true;
}

}  // namespace

Status UrlEncodeText(std::string_view text, uint32_t ansiCodePage, ByteBufferBase& out) {
  ByteBuffer converted;
  if (ansiCodePage == kGbkCodePage && HasNonAsciiByte(AsBytes(text)) && IsGbk936Text(AsBytes(text))) {
    TRY(AssignWideFromMultiByte(converted, text, kGbkCodePage));
    TRY(Utf16LeToUtf8(converted));
    text = converted.Text();
  }
  return AppendUrlEncoded(out, text, kUnreservedMarks);
}

}  // namespace tamble
