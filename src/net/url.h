#pragma once

#include "framework/byte_buffer.h"

namespace tamble {

inline constexpr std::string_view kHttpScheme = "http";
inline constexpr std::string_view kHttpsScheme = "https";
inline constexpr int32_t kHttpPort = 80;
inline constexpr int32_t kHttpsPort = 443;

/// Where a request goes.
struct UrlParts {
  ByteBuffer20 URLScheme;
  /// An IPv6 address has no brackets here.
  ByteBuffer20 URLServer;
  int32_t URLPort = kHttpPort;
  /// The request target: path and query.
  ByteBuffer URLPath;

  bool IsPlainHttp() const { return URLScheme.EqualsIgnoreCase(kHttpScheme); }
  bool IsHttps() const { return URLScheme.EqualsIgnoreCase(kHttpsScheme); }
  int32_t DefaultPort() const { return IsHttps() ? kHttpsPort : kHttpPort; }
  bool HasIPv6Host() const { return URLServer.Contains(":"); }

  bool HasHostAndPortOf(const UrlParts& other) const;
  bool HasOriginOf(const UrlParts& other) const;
  /// Whether credentials that were meant for `other` may come here: to the same origin, or its upgrade to https.
  bool SharesCredentialsWith(const UrlParts& other) const;

  /// An IPv6 address gets its brackets back and loses its zone.
  Status AppendHost(ByteBufferBase& out) const;
  /// The host, and the port unless it is the scheme's default.
  Status AppendAuthority(ByteBufferBase& out) const;
  /// The whole URL, which has neither a user part nor a fragment.
  Status AppendAbsoluteUrl(ByteBufferBase& out) const;
};

struct ResolvedUrl : UrlParts {
  ByteBuffer user;
  SecureByteBuffer password;

  bool HasUserPart() const { return !user.IsEmpty() || !password.IsEmpty(); }
};

struct UrlOptions {
  /// The text is a reference, as in a Location header. Otherwise it begins with a host even without "//".
  bool relative = false;
  bool encodePath = false;
  /// Counts only together with `encodePath`.
  bool encodeQuery = false;
};

/// Splits `text` and takes what it leaves out from `base`. The path begins with "/" and holds no blank, control
/// character or fragment. Dot segments deliberately stay.
Status ResolveURL(std::string_view text, const UrlParts& base, UrlOptions options, ResolvedUrl& out);

/// The password in the text's user part, as a view of the text; empty when there is none.
std::string_view FindUrlPassword(std::string_view text);

/// Whether the text holds a byte that would end a request target or a header line.
bool HasBlankOrControl(std::string_view text);

}  // namespace tamble
