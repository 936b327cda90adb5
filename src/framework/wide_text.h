#pragma once

#include "framework/byte_buffer.h"
#include "framework/code_page.h"

namespace tamble {

/// A text in UTF-16 with a terminator, for the wide Windows functions.
class WideText {
 public:
  /// Converts `text` from the code page. After a failure the wide text is empty.
  Status SetAndWiden(std::string_view text, uint32_t codePage = kAnsiCodePage) {
    Status status = AssignWideFromMultiByte(units, text, codePage);
    if (status.Ok()) status = units.AppendRepeated(kUnitSize, 0);
    if (status.Failed()) units.Clear();
    return status;
  }

  bool IsEmpty() const { return View().empty(); }
  /// UTF-16LE, without the terminator.
  ByteView View() const { return units.IsEmpty() ? ByteView() : units.View().first(units.Length() - kUnitSize); }
  /// For Windows, where wchar_t is UTF-16.
  const wchar_t* CString() const { return units.IsEmpty() ? L"" : reinterpret_cast<const wchar_t*>(units.Data()); }

 private:
  static constexpr size_t kUnitSize = 2;

  SecureByteBuffer units;  // Passwords pass through here too.
};

}  // namespace tamble
