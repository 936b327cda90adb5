#pragma once

#include "framework/byte_buffer.h"
#include "framework/code_page.h"
#include "framework/unicode.h"
#include "framework/wide_text.h"

namespace tamble {

/// Whether `name` is UTF-8 with a character outside ASCII, so that only the wide file functions can open it.
inline bool IsWideUtf8Path(std::string_view name) { return HasNonAsciiByte(AsBytes(name)) && IsUtf8(AsBytes(name)); }

/// A file's name, with its UTF-16 form when the wide file functions are to be used.
/// A name that cannot be stored, or that holds a NUL, becomes empty, and no file has the empty name.
class FileName {
 public:
  FileName() = default;
  /// For the narrow functions.
  static FileName Narrow(std::string_view name);
  /// Converted from the code page, for the wide functions.
  static FileName Wide(std::string_view name, uint32_t codePage);
  /// Wide, unless the code page is the system's.
  static FileName InCodePage(std::string_view name, uint32_t codePage) {
    return codePage == kAnsiCodePage ? Narrow(name) : Wide(name, codePage);
  }
  /// Wide when IsWideUtf8Path() holds.
  static FileName Utf8OrAnsi(std::string_view name) {
    return IsWideUtf8Path(name) ? Wide(name, kUtf8CodePage) : Narrow(name);
  }

  void Clear() { *this = {}; }
  bool IsEmpty() const { return narrow.IsEmpty(); }
  bool IsWide() const { return !wide.IsEmpty(); }
  /// The name as it was given.
  const ByteBuffer& NarrowForm() const { return narrow; }
  const WideText& WideForm() const { return wide; }

 private:
  ByteBuffer narrow;
  WideText wide;
};

}  // namespace tamble
