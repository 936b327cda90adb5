// Stands in for Windows in the host build: a Western system, with code pages from iconv.

#include "framework/platform/system.h"

#include <iconv.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <cwctype>
#include <string>

#include "framework/code_page.h"

namespace tamble {
namespace {

std::string CharsetName(uint32_t codePage) {
  constexpr uint32_t kIso8859Base = 28590;
  // The ANSI page is resolved first, so it ends as "CP1252".
  if (codePage == kAnsiCodePage) codePage = SystemCodePage();
  if (codePage == kUtf8CodePage) return "UTF-8";
  // 28591 gives "ISO-8859-1" and 28605 "ISO-8859-15"; 28590 itself falls through to the "CP" form.
  if (codePage > kIso8859Base && codePage <= kIso8859Base + 15)
    return "ISO-8859-" + std::to_string(codePage - kIso8859Base);
  return "CP" + std::to_string(codePage);
}

/// Like Windows, it writes `substitute` for every input unit that it cannot convert.
Status Convert(ByteView in, const std::string& from, size_t unitSize, const std::string& to,
               std::string_view substitute, ByteBufferBase& out) {
  // The loop below takes every iconv error for bad input, so the buffer must not run full. A
  // Western byte needs two bytes of UTF-16, and a UTF-16 unit at most three of UTF-8.
  TRY(out.Resize(4 * in.size()));
  const iconv_t converter = iconv_open(to.c_str(), from.c_str());
  if (reinterpret_cast<intptr_t>(converter) == -1) return kCharsetConversionFailed;
  char* source = const_cast<char*>(AsText(in).data());
  char* target = reinterpret_cast<char*>(out.Data());
  size_t left = in.size();
  size_t room = out.Length();
  // iconv stops at a bad unit with the pointers moved up to it; the loop skips that unit, writes
  // the substitute and resumes. A tail shorter than a unit is dropped.
  while (iconv(converter, &source, &left, &target, &room) == static_cast<size_t>(-1) && left >= unitSize) {
    source += unitSize;
    left -= unitSize;
    target = std::copy(substitute.begin(), substitute.end(), target);
    room -= substitute.size();
  }
  iconv_close(converter);
  // For three input bytes the buffer holds 12; if 6 are still free, the length becomes 6.
  out.Truncate(out.Length() - room);
  return kOk;
}

}  // namespace

uint32_t SystemCodePage() { return 1252; }

Status MultiByteToWide(std::string_view text, uint32_t codePage, ByteBufferBase& out) {
  // The substitute is U+FFFD in little-endian order.
  return Convert(AsBytes(text), CharsetName(codePage), 1, "UTF-16LE", "\xFD\xFF", out);
}

Status WideToMultiByte(ByteView wide, uint32_t codePage, ByteBufferBase& out) {
  return Convert(wide, "UTF-16LE", 2, CharsetName(codePage), "?", out);
}

Status UpperCaseWide(ByteBufferBase& wide) {
  static const locale_t kUnicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  // Each unit is mapped alone, so the length never changes and an odd last byte is left as it is.
  for (size_t i = 0; i + 1 < wide.Length(); i += 2) {
    const MutableByteView unit = wide.MutableView().subspan(i, 2);
    StoreLE(towupper_l(static_cast<wint_t>(LoadLE(unit)), kUnicode), unit);
  }
  return kOk;
}

bool IsWindowsVersion6OrLater() { return true; }

bool PumpOneMessage() { return true; }

uint32_t LastSystemError() { return errno; }

Status AppendSystemErrorText(uint32_t code, ByteBufferBase& text) {
  return text.AppendString(std::strerror(static_cast<int>(code)));
}

}  // namespace tamble
