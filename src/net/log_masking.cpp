#include "net/log_masking.h"

#include "net/header_lines.h"
#include "net/url.h"

namespace tamble {
namespace {

constexpr std::string_view kKnownSchemes[] = {"Basic ", "Digest ", "NTLM ", "Negotiate "};

/// `secret` is a view of `text`.
Status AppendWithMask(std::string_view text, std::string_view secret, ByteBufferBase& out) {
  if (secret.empty()) return out.AppendString(text);
  const auto start = static_cast<size_t>(secret.data() - text.data());
  return out.AppendAll({text.substr(0, start), kMask, text.substr(start + secret.size())});
}

std::string_view FindSecret(std::string_view field) {
  const std::string_view value = Trimmed(SplitAtChar(field, ':').after);
  if (IsHeaderNamed(field, "Location") || IsHeaderNamed(field, "Referer")) return FindUrlPassword(value);
  if (!IsHeaderNamed(field, "Authorization") && !IsHeaderNamed(field, "Proxy-Authorization")) return {};
  for (const std::string_view scheme : kKnownSchemes) {
    if (value.starts_with(scheme)) return value.substr(scheme.size());
  }
  return value;
}

}  // namespace

Status AppendMaskedUrl(std::string_view url, ByteBufferBase& out) {
  return AppendWithMask(url, FindUrlPassword(url), out);
}

Status AppendMaskedHeaders(std::string_view lines, ByteBufferBase& out) {
  while (!lines.empty()) {
    const std::string_view field = TakeHeaderField(lines);
    TRY(AppendWithMask(field, FindSecret(field), out));
  }
  return kOk;
}

Status AppendPrintable(ByteView bytes, ByteBufferBase& out) {
  for (const uint8_t byte : bytes) {
    const bool isPrintable = (byte >= ' ' && byte < 0x80) || byte == '\r' || byte == '\n';
    TRY(isPrintable ? out.AppendByte(byte) : out.AppendHexValue(byte));
  }
  return kOk;
}

}  // namespace tamble
