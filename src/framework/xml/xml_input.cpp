/*
 * Rewrites input byte by byte as ASCII with numeric references, according to the chosen encoding.
 * The bytes of an unfinished character collect in `partial`, which lasts between calls, so a
 * sequence may be split at any point. Changing the encoding leaves `partial` alone, and the next
 * conversion deals with what it holds.
 */
#include "framework/xml/xml_input.h"

#include <bit>

#include "framework/unicode.h"
#include "framework/xml/xml_status.h"

namespace tamble {
namespace {

Status AppendCharacter(char32_t character, ByteBuffer& out) {
  if (character < 0x80) return out.AppendByte(static_cast<uint8_t>(character));
  // The reference is decimal: U+00E9 becomes "&#233;".
  return out.AppendAll({"&#", uint32_t{character}, ';'});
}

}  // namespace

void XmlInput::SetEncoding(std::string_view name) {
  // "UTF-16" after "UTF-16LE" changes nothing, but after "ASCII" it falls through and leaves no
  // encoding, as no byte order is known.
  if ((EqualsIgnoreCase(name, "UTF-16") || EqualsIgnoreCase(name, "UTF-32")) && StartsWithIgnoreCase(encoding, name))
    return;
  encoding = "ASCII";
  for (const std::string_view known : {"UTF-8", "UTF-16LE", "UTF-16BE", "UTF-32LE", "UTF-32BE"}) {
    // Takes the literal, not `name`, because `encoding` is a view and must outlast the caller's
    // text.
    if (EqualsIgnoreCase(name, known)) encoding = known;
  }
}

void XmlInput::ReadDeclaration(std::string_view instruction) {
  constexpr std::string_view kKeyword = " encoding";
  const SplitText setting =
      SplitAtChar(TextFrom(TextFrom(instruction, instruction.find(kKeyword)), kKeyword.size()), '=');
  const std::string_view value = TrimmedFront(setting.after, kMarkupBlanks);
  if (!Trimmed(setting.before).empty() || !(value.starts_with('"') || value.starts_with('\''))) return;
  SetEncoding(SplitAtChar(value.substr(1), value[0]).before);
}

Status XmlInput::Convert(std::string_view text, ByteBuffer& out) {
  if (encoding.starts_with("UTF-16")) return kXmlUtf16Unsupported;
  if (encoding == "ASCII") {
    // Bytes held back under an earlier encoding go first, which keeps the input's order.
    TRY(out.AppendAll({partial, text}));
    partial.Clear();
    return kOk;
  }
  for (const uint8_t byte : AsBytes(text)) TRY(encoding == "UTF-8" ? ConvertUtf8(byte, out) : ConvertUtf32(byte, out));
  return kOk;
}

Status XmlInput::ConvertUtf8(uint8_t byte, ByteBuffer& out) {
  if (std::countl_one(byte) != 1) {  // No continuation: what came before it is given up.
    TRY(out.Append(partial));
    partial.Clear();
  }
  TRY(partial.AppendByte(byte));
  // The leading one bits of the first byte give the length: 0xE2 has three, so two more bytes are
  // awaited. An ASCII byte has none and goes on at once.
  if (partial.Length() < static_cast<size_t>(std::countl_one(partial.View().front()))) return kOk;
  // Decoding uses a separate view, so `partial` is still whole when a malformed sequence has to
  // pass unchanged.
  ByteView sequence = partial;
  char32_t character = 0;
  TRY(TakeUtf8(sequence, character) ? AppendCharacter(character, out) : out.Append(partial));
  partial.Clear();
  return kOk;
}

Status XmlInput::ConvertUtf32(uint8_t byte, ByteBuffer& out) {
  TRY(partial.AppendByte(byte));
  if (partial.Length() < sizeof(char32_t)) return kOk;
  const auto character = static_cast<char32_t>(encoding.ends_with("LE") ? LoadLE(partial) : LoadBE(partial));
  partial.Clear();
  return AppendCharacter(character, out);
}

}  // namespace tamble
