#pragma once

#include "framework/object_array.h"
#include "net/http/url.h"

namespace tamble {

/// One cookie, as views of a Set-Cookie value or of a CookieList.
struct Cookie {
  std::string_view name;
  std::string_view value;
  /// Expires and Path are kept and reported, but deliberately never tested.
  std::string_view expires;
  std::string_view domain;
  std::string_view path;
  bool secure = false;
  /// Marks a cookie of the caller's that stays when the component turns to another server.
  bool keep = false;
  /// The server that set it; empty for a cookie of the caller's.
  std::string_view host;
};

Cookie ParseCookie(std::string_view setCookieValue);

/// RFC 6265, 5.1.3. A leading "." of the domain is ignored.
bool DomainMatches(std::string_view host, std::string_view domain);

/// The cookies to send back, in their order of arrival.
class CookieList {
 public:
  size_t Count() const { return cookies.Count(); }
  Status CheckIndex(size_t index) const;
  /// An empty cookie for a bad index. Its views last until that cookie changes.
  Cookie At(size_t index) const;

  Status SetValue(size_t index, std::string_view value);
  Status SetExpires(size_t index, std::string_view expires);
  Status SetSecure(size_t index, bool secure);

  /// Appends the cookie, or renews the one of the same name, domain and path. A server's cookie is dropped when it
  /// holds a control character, or is for a domain that the server is not part of.
  Status Add(const Cookie& cookie);
  void RemoveUnkept();
  void Clear() { cookies.Clear(); }

  /// The value of the Cookie header for a request to `url`; nothing when no cookie may go there.
  Status AppendHeaderValue(const UrlParts& url, ByteBufferBase& out) const;

 private:
  struct Stored {
    ByteBuffer20 name, expires, domain, path, host;
    SecureByteBuffer value;
    bool secure = false;
    bool keep = false;

    bool IsReplacedBy(const Cookie& cookie) const;
    bool GoesTo(const UrlParts& url) const;
    Status Renew(const Cookie& cookie);
  };

  ObjectArray<Stored> cookies;
};

}  // namespace tamble
