#pragma once

#include "framework/position_index.h"
#include "framework/vector.h"
#include "net/url.h"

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
  /// A server's cookie came in an answer over https.
  bool fromHttps = false;
};

Cookie ParseCookie(std::string_view setCookieValue);

/// RFC 6265, 5.1.3. A leading "." of the domain is ignored.
bool DomainMatches(std::string_view host, std::string_view domain);

/// The cookies to send back, in their order of arrival. It holds as many as RFC 6265, 6.1 asks a client to hold, and
/// no more, so that no server can make it grow without end: beyond them the oldest cookies go.
class CookieList {
 public:
  /// Of a cookie's name, value and attributes: the Set-Cookie value.
  static constexpr size_t kMaxCookieLength = 4096;
  /// Of one domain, or of one host for the cookies that name no domain.
  static constexpr size_t kMaxCookiesPerDomain = 50;
  static constexpr size_t kMaxCookies = 3000;
  /// Cookies that would make the Cookie header longer are left out of it. It is the length of head that we take.
  static constexpr size_t kMaxHeaderValueLength = 256 * 1024;

  CookieList() = default;
  CookieList(const CookieList&) = delete;
  CookieList& operator=(const CookieList&) = delete;

  size_t Count() const { return cookies.Count(); }
  Status CheckIndex(size_t index) const;
  /// An empty cookie for a bad index. Its views last until that cookie changes.
  Cookie At(size_t index) const;

  Status SetValue(size_t index, std::string_view value);
  Status SetExpires(size_t index, std::string_view expires);
  Status SetSecure(size_t index, bool secure);

  /// Appends each cookie, or renews the one of the same name, domain and path, and then drops the oldest beyond the
  /// limits. A server's cookie is dropped when it is too long, holds a control character, is for a domain that the
  /// server is not part of or that is a top-level name, or would renew a secure one without coming over https; a
  /// Domain of the server's own single-label name is dropped from the cookie instead. Takes time in proportion to the
  /// cookies given and held.
  Status AddAll(std::span<const Cookie> added);
  Status Add(const Cookie& cookie) { return AddAll({&cookie, 1}); }
  void RemoveUnkept();
  void Clear();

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
    /// The domain or host whose share of the list it takes.
    std::string_view Owner() const;
  };

  uint64_t Hash(std::initializer_list<std::string_view> texts) const { return HashIgnoringCase(seed, texts); }
  Status Index();
  Status Insert(const Cookie& cookie);
  Status KeepNewest();
  Status Rebuild(const Vector<bool>& drop);

  Vector<std::unique_ptr<Stored>> cookies;
  /// The positions in `cookies` by name, domain and path.
  PositionIndex index;
  /// The hash is keyed at random, so that no server can choose names that all fall into one chain.
  uint64_t seed = 0;
};

}  // namespace tamble
