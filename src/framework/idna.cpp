// Host names whose labels are not ASCII, written as "xn--" and their Punycode.

#include "framework/idna.h"

#include "framework/punycode.h"
#include "framework/unicode.h"
#include "framework/vector.h"

namespace tamble {
namespace {

constexpr char32_t kFirstNonAscii = 128;
constexpr std::u32string_view kLabelSeparators = U".\u3002\uFF0E\uFF61";
constexpr std::string_view kAcePrefix = "xn--";
/// The most that DNS carries, without the dot of the root (RFC 1035, 2.3.4).
constexpr size_t kLongestHost = 253;

Status AppendLabel(std::span<const char32_t> label, ByteBufferBase& out) {
  if (std::any_of(label.begin(), label.end(), [](char32_t c) { return c >= kFirstNonAscii; })) {
    // Each character takes a byte or more, and the encoding takes time in the square of the length: a label that
    // cannot fit is refused before it.
    if (out.Length() + kAcePrefix.size() + label.size() > kLongestHost) return kFailed;
    TRY(out.AppendString(kAcePrefix));
    return AppendPunycode(out, label);
  }
  for (const char32_t c : label) TRY(out.AppendByte(static_cast<uint8_t>(c)));
  return kOk;
}

}  // namespace

Status AppendIdnHost(ByteBufferBase& out, std::string_view host) {
  ByteBufferBase::Scratch ascii(out);
  Vector<char32_t> label;
  for (ByteView rest = AsBytes(host); !rest.empty();) {
    char32_t c = 0;
    if (!TakeUtf8(rest, c)) return kCharsetConversionFailed;
    if (kLabelSeparators.find(c) == kNotFound) {
      TRY(label.Append(c));
    } else {
      TRY(AppendLabel(label, ascii));
      TRY(ascii.AppendByte('.'));
      label.Truncate(0);
    }
  }
  TRY(AppendLabel(label, ascii));
  if (ascii.Length() - (ascii.EndsWith(".") ? 1 : 0) > kLongestHost) return kFailed;
  return out.Append(ascii);
}

}  // namespace tamble
