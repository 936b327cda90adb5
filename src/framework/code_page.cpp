// The members of ByteBuffer that convert between code pages, through the system.

#include "framework/byte_buffer.h"
#include "framework/platform/system.h"

namespace tamble {

Status ByteBufferBase::AssignFromWide(ByteView wide, uint32_t codePage) {
  Scratch converted(*this);
  if (!wide.empty()) TRY(WideToMultiByte(wide, codePage, converted));
  return Assign(converted);
}

Status ByteBufferBase::AssignWideFromMultiByte(std::string_view text, uint32_t codePage) {
  Scratch converted(*this);
  if (!text.empty()) TRY(MultiByteToWide(text, codePage, converted));
  return Assign(converted);
}

Status ByteBufferBase::AssignAnsiAsUtf8(std::string_view text) {
  Scratch wide(*this);
  TRY(wide.AssignWideFromMultiByte(text, kAnsiCodePage));
  return AssignFromWide(wide, kUtf8CodePage);
}

Status ByteBufferBase::AppendAnsiAsUtf8(std::string_view text) {
  Scratch utf8(*this);
  TRY(utf8.AssignAnsiAsUtf8(text));
  return Append(utf8);
}

}  // namespace tamble
