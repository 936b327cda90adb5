// Hexadecimal digits of bytes, and the hex dump.

#include <array>

#include "framework/hex.h"

namespace tamble {
namespace {

constexpr std::string_view kLowerDigits = "0123456789abcdef";
constexpr std::string_view kUpperDigits = "0123456789ABCDEF";

void WritePair(uint8_t byte, std::string_view digits, MutableByteView out, size_t position) {
  out[position] = digits[byte >> 4];
  out[position + 1] = digits[byte & 0x0F];
}

constexpr size_t kDumpBytesPerLine = 16;
constexpr size_t kDumpDigitsColumn = 10;
constexpr size_t kDumpCharactersColumn = 61;

auto DumpLine(uint32_t offset, ByteView group) {
  std::array<uint8_t, kDumpCharactersColumn + kDumpBytesPerLine> line;
  line.fill(' ');
  for (size_t i = 0; i < sizeof offset; ++i) {
    WritePair(static_cast<uint8_t>(offset >> (24 - 8 * i)), kUpperDigits, line, 2 * i);
  }
  for (size_t i = 0; i < group.size(); ++i) {
    WritePair(group[i], kUpperDigits, line, kDumpDigitsColumn + 3 * i);
    line[kDumpCharactersColumn + i] = group[i] >= ' ' && group[i] <= '~' ? group[i] : '.';
  }
  return line;
}

}  // namespace

Status AppendHex(ByteBufferBase& out, ByteView source) {
  MutableByteView added;
  TRY(out.Extend(2 * source.size(), added, source));
  for (size_t i = 0; i < source.size(); ++i) WritePair(source[i], kLowerDigits, added, 2 * i);
  return kOk;
}

Status HexEncodeInPlace(ByteBufferBase& buffer, bool lowerCase) {
  const size_t count = buffer.Length();
  TRY(buffer.Resize(2 * count));
  const MutableByteView bytes = buffer.MutableView();
  for (size_t i = count; i-- > 0;) WritePair(bytes[i], lowerCase ? kLowerDigits : kUpperDigits, bytes, 2 * i);
  return kOk;
}

Status AppendFromHex(ByteBufferBase& out, std::string_view text) {
  ByteView source = AsBytes(text);
  MutableByteView added;
  TRY(out.Extend((source.size() + 1) / 2, added, source));
  for (size_t i = 0; i < added.size(); ++i) added[i] = HexPairToByte(AsText(source).substr(2 * i));
  return kOk;
}

Status AppendHexDump(ByteBufferBase& out, ByteView source, std::string_view linePrefix) {
  ByteBufferBase::Scratch dump(out);
  for (size_t offset = 0; offset < source.size(); offset += kDumpBytesPerLine) {
    const ByteView group = source.subspan(offset, std::min(kDumpBytesPerLine, source.size() - offset));
    TRY(dump.AppendAll({offset == 0 ? "" : "\r\n", linePrefix, DumpLine(static_cast<uint32_t>(offset), group)}));
  }
  return out.Append(dump);
}

}  // namespace tamble
