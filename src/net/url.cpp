#include "net/url.h"

#include <charconv>
#include <limits>

#include "framework/percent_encoding.h"

namespace tamble {
namespace {

// Besides letters and digits. "%" is deliberately not among them.
constexpr std::string_view kKeptInPath = "&*-./@_";
constexpr std::string_view kKeptInQuery = "&*-.=@_";

constexpr std::string_view kPartEnds = "/?#";
constexpr char kDelete = 0x7F;

bool IsBlankOrControl(char c) { return IsWhitespace(c) || c == kDelete; }

/// The pieces of a URL text, as views of it.
struct Reference {
  std::string_view scheme;
  bool hasAuthority = false;
  std::string_view user;
  std::string_view password;
  std::string_view host;
  std::string_view port;
  /// Path, query and fragment.
  std::string_view rest;
};

void SplitAuthority(std::string_view authority, Reference& out) {
  if (const size_t at = authority.rfind('@'); at != kNotFound) {
    const SplitText userPart = SplitAtChar(authority.substr(0, at), ':');
    out.user = userPart.before;
    out.password = userPart.after;
    authority.remove_prefix(at + 1);
  }
  const bool isLiteral = authority.starts_with('[');
  const SplitText parts = isLiteral ? SplitAtChar(authority.substr(1), ']') : SplitAtChar(authority, ':');
  out.host = parts.before;
  out.port = isLiteral ? SplitAtChar(parts.after, ':').after : parts.after;
}

Reference SplitReference(std::string_view text, bool relative) {
  Reference out;
  if (const SplitText start = SplitAtChar(text.substr(0, text.find_first_of(kPartEnds)), ':'); start.found) {
    out.scheme = start.before;
    text.remove_prefix(out.scheme.size() + 1);
  }
  out.hasAuthority = text.starts_with("//") || !relative;
  if (out.hasAuthority) {
    if (text.starts_with("//")) text.remove_prefix(2);
    const std::string_view authority = text.substr(0, text.find_first_of(kPartEnds));
    SplitAuthority(authority, out);
    text.remove_prefix(authority.size());
  }
  out.rest = text;
  return out;
}

/// 0 without a number. One that is too large stays too large, so that it cannot wrap round to another service.
int32_t ParsePort(std::string_view text) {
  int32_t port = 0;
  const bool overflows = std::from_chars(text.begin(), text.end(), port).ec == std::errc::result_out_of_range;
  return overflows ? std::numeric_limits<int32_t>::max() : port;
}

/// RFC 3986, 5.2.2 and 5.2.3.
Status MergePath(std::string_view base, std::string_view reference, ByteBuffer& out) {
  if (reference.starts_with('/')) return out.AssignString(reference);
  if (base.empty()) base = "/";
  if (reference.empty() || reference.starts_with('#')) return out.AssignAll({base, reference});
  base = SplitAtChar(base, '?').before;
  if (reference.starts_with('?')) return out.AssignAll({base, reference});
  if (reference.starts_with("./")) reference.remove_prefix(2);
  return out.AssignAll({base.substr(0, base.rfind('/') + 1), reference});
}

Status EncodeTarget(ByteBuffer& target, bool encodeQuery) {
  const auto [path, query, hasMark] = SplitAtChar(target.Text(), '?');
  ByteBuffer encoded;
  TRY(AppendUrlEncoded(encoded, path, kKeptInPath));
  if (!query.empty()) TRY(encoded.AppendByte('?'));
  TRY(encodeQuery ? AppendUrlEncoded(encoded, query, kKeptInQuery) : encoded.AppendString(query));
  target = std::move(encoded);
  return kOk;
}

Status AssignSendableTarget(std::string_view target, ByteBuffer& out) {
  out.Clear();
  for (const char c : SplitAtChar(target, '#').before) {
    TRY(IsBlankOrControl(c) ? AppendUrlEncoded(out, {&c, 1}, {}) : out.AppendByte(c));
  }
  return kOk;
}

}  // namespace

bool UrlParts::HasHostAndPortOf(const UrlParts& other) const {
  return URLPort == other.URLPort && URLServer.EqualsIgnoreCase(other.URLServer.Text());
}

bool UrlParts::HasOriginOf(const UrlParts& other) const {
  return HasHostAndPortOf(other) && URLScheme.EqualsIgnoreCase(other.URLScheme.Text());
}

bool UrlParts::SharesCredentialsWith(const UrlParts& other) const {
  if (HasOriginOf(other)) return true;
  const bool samePlace = URLPort == other.URLPort || (other.URLPort == kHttpPort && URLPort == kHttpsPort);
  return other.IsPlainHttp() && IsHttps() && samePlace && URLServer.EqualsIgnoreCase(other.URLServer.Text());
}

Status UrlParts::AppendHost(ByteBufferBase& out) const {
  if (!HasIPv6Host()) return out.AppendBuffer(URLServer);
  return out.AppendAll({'[', SplitAtChar(URLServer.Text(), '%').before, ']'});
}

Status UrlParts::AppendAuthority(ByteBufferBase& out) const {
  TRY(AppendHost(out));
  return URLPort == DefaultPort() ? kOk : out.AppendAll({':', URLPort});
}

Status UrlParts::AppendAbsoluteUrl(ByteBufferBase& out) const {
  TRY(out.AppendAll({URLScheme, "://"}));
  TRY(AppendAuthority(out));
  return out.AppendBuffer(URLPath);
}

Status ResolveURL(std::string_view text, const UrlParts& base, UrlOptions options, ResolvedUrl& out) {
  const Reference reference = SplitReference(text, options.relative);
  const std::string_view impliedScheme = options.relative ? base.URLScheme.Text() : kHttpScheme;
  TRY(out.URLScheme.AssignString(reference.scheme.empty() ? impliedScheme : reference.scheme));
  TRY(out.URLServer.AssignString(reference.host.empty() ? base.URLServer.Text() : reference.host));
  TRY(out.user.AssignString(reference.user));
  TRY(out.password.AssignString(reference.password));

  const bool staysOnServer = reference.scheme.empty() && !reference.hasAuthority;
  out.URLPort = reference.port.empty() ? out.DefaultPort() : ParsePort(reference.port);
  if (staysOnServer || out.URLPort == 0) out.URLPort = base.URLPort;

  ByteBuffer target;
  TRY(MergePath(staysOnServer ? base.URLPath.Text() : "", reference.rest, target));
  if (options.encodePath) TRY(EncodeTarget(target, options.encodeQuery));
  return AssignSendableTarget(target.Text(), out.URLPath);
}

std::string_view FindUrlPassword(std::string_view text) { return SplitReference(text, false).password; }

bool HasBlankOrControl(std::string_view text) { return std::any_of(text.begin(), text.end(), IsBlankOrControl); }

}  // namespace tamble
