// Conversions between code pages, through the system.

#include "framework/code_page.h"

#include "framework/platform/system.h"

namespace tamble {

Status AssignFromWide(ByteBufferBase& out, ByteView wide, uint32_t codePage) {
  ByteBufferBase::Scratch converted(out);
  if (!wide.empty()) TRY(WideToMultiByte(wide, codePage, converted));
  return out.Assign(converted);
}

Status AssignWideFromMultiByte(ByteBufferBase& out, std::string_view text, uint32_t codePage) {
  ByteBufferBase::Scratch converted(out);
  if (!text.empty()) TRY(MultiByteToWide(text, codePage, converted));
  return out.Assign(converted);
}

Status AssignAnsiAsUtf8(ByteBufferBase& out, std::string_view text) {
  ByteBufferBase::Scratch wide(out);
  TRY(AssignWideFromMultiByte(wide, text, kAnsiCodePage));
  return AssignFromWide(out, wide, kUtf8CodePage);
}

Status AppendAnsiAsUtf8(ByteBufferBase& out, std::string_view text) {
  ByteBufferBase::Scratch utf8(out);
  TRY(AssignAnsiAsUtf8(utf8, text));
  return out.Append(utf8);
}

}  // namespace tamble
