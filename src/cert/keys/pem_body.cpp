#include "cert/keys/pem_body.h"

#include "cert/cert_status.h"
#include "cert/keys/password_encryption.h"
#include "cert/keys/pem.h"
#include "framework/base64.h"

namespace tamble {
namespace {

/// Narrows the text to what lies between the block's first and last line.
Status CutOutBlock(std::string_view& text, std::string_view label, bool strict) {
  const size_t begin = text.find(label);
  if (begin == kNotFound) return strict || Contains(text, "-----BEGIN") ? kBadKeyFormat : kOk;
  text.remove_prefix(begin);
  ReadTextLine(text);
  const size_t end = text.find("---");
  if (end == kNotFound || text.find(label, end) == kNotFound) return kBadKeyFormat;
  text = text.substr(0, end);
  return kOk;
}

/// Takes all lines up to the last header off the text. Base64 has no colon.
std::string_view TakeHeaders(std::string_view& text) {
  const size_t lastColon = text.rfind(':');
  if (lastColon == kNotFound) return {};
  const std::string_view all = text;
  text.remove_prefix(lastColon);
  while (ReadTextLine(text).ends_with('\\')) continue;
  return all.substr(0, all.size() - text.size());
}

}  // namespace

Status PemReadBody(ByteBufferBase& out, std::string_view label, std::string_view text, std::string_view password,
                   bool strict) {
  if (HasNonAsciiByte(AsBytes(text))) return out.AssignString(text);
  TRY(CutOutBlock(text, label, strict));
  PackedStringList headers;
  TRY(ParsePemHeaders(TakeHeaders(text), headers));
  TRY(out.AssignString(text));
  TRY(Base64DecodeInPlace(out));

  const std::string_view dekInfo = FindPemHeader(headers, "DEK-Info");
  return IsOlderPemCipher(SplitAtChar(dekInfo, ',').before) ? DecryptPemBody(dekInfo, password, out) : kOk;
}

}  // namespace tamble
