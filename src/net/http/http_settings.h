#pragma once

#include "framework/file_or_stream.h"
#include "net/http2/http2_settings.h"
#include "net/url.h"

namespace tamble {

/// With kProprietary and kOAuth the caller supplies the whole header value. The last two do nothing.
enum class HttpAuthScheme : uint8_t {
  kBasic,
  kDigest,
  kProprietary,
  kNone,
  kNtlm,
  kNegotiate,
  kOAuth,
  kAutomatic,
  kValues
};

/// With kAutomatic, https goes through a tunnel and everything else to the proxy in the clear.
enum class ProxySslMode : uint8_t { kAutomatic, kAlways, kNever, kTunnel };

/// Any other value follows a redirect only if the Redirect event accepts it.
enum class RedirectPolicy : int32_t { kNever, kAlways, kSameScheme };

/// What a request's body is made of: `PostData`, followed by the stream or, without one, by the file.
struct HttpBodySettings {
  static constexpr int32_t kDefaultChunkSize = 16384;

  ByteBuffer PostData;
  ExternalStream* UploadStream = nullptr;
  FileName AttachedFile;

  bool CompressHTTPRequest = false;
  bool UseChunkedEncoding = false;
  int32_t ChunkSize = kDefaultChunkSize;

  bool HasBodySource() const { return !PostData.IsEmpty() || UploadStream != nullptr || !AttachedFile.IsEmpty(); }
  /// How much of a body in memory, or of a stream without a size, is sent at a time.
  size_t SendSize() const { return UseChunkedEncoding && ChunkSize > 0 ? ChunkSize : kDefaultChunkSize; }
};

/// The settings of an HTTP component, with their defaults; see docs/settings.md. They may be written directly, except
/// for those for which HTTP has a setter.
struct HttpSettings : HttpBodySettings, Http2Settings {
  // The request line.

  ByteBuffer20 HTTPVersion;
  bool AllowHTTPFallback = true;
  /// Replaces the action's verb unless it is empty.
  ByteBuffer20 HTTPMethod;
  bool HTTPMethodOverride = false;
  bool AbsoluteURI = false;
  bool EncodeURL = false;
  bool EncodeRedirectLocation = false;
  bool EncodeQueryString = true;
  bool UseIDNs = false;

  // Header values. An empty one is not sent.

  ByteBuffer20 Accept;
  ByteBuffer20 AcceptEncoding;
  ByteBuffer20 From;
  ByteBuffer20 UserAgent;
  ByteBuffer20 IfModifiedSince;
  ByteBuffer20 Referer;
  ByteBuffer20 Pragma;
  /// What follows "bytes=".
  ByteBuffer20 Range;
  ByteBuffer ContentType;
  /// Whole header lines.
  SecureByteBuffer OtherHeaders;
  /// Sent once, in place of the cookie list.
  SecureByteBuffer HttpCookies;
  bool DontClearCookiesOnUrlChange = false;
  bool KeepAlive = false;
  bool AllowHTTPCompression = true;

  // Where the body of a 2xx answer goes: to the file, else to the stream, else to `TransferredData`.

  FileName LocalFile;
  bool Append = false;
  int32_t CreateLocalFileAttributes = 0;
  ExternalStream* DownloadStream = nullptr;
  /// Limits what is kept in memory, not what is read; 0 is no limit.
  int64_t MaxTransferredData = 0;
  /// The most received bytes that are handed on at a time. A longer header line is still read as one.
  int32_t MaxLineLength = 16384;

  // Redirects.

  RedirectPolicy FollowRedirects = RedirectPolicy::kNever;
  int32_t MaxRedirectAttempts = 20;
  bool AllowIdenticalRedirectURL = false;
  bool GetOn302Redirect = false;

  // Authentication.

  HttpAuthScheme AuthScheme = HttpAuthScheme::kBasic;
  ByteBuffer User;
  SecureByteBuffer Password;
  SecureByteBuffer Authorization;
  bool PostDataAfterNegotiate = true;
  bool ReuseDigest = false;
  bool UseInternalKerberos = false;
  ByteBuffer20 KerberosKDC;

  // The proxy.

  ByteBuffer ProxyServer;
  int32_t ProxyPort = kHttpPort;
  ProxySslMode ProxySSL = ProxySslMode::kAutomatic;
  HttpAuthScheme ProxyAuthScheme = HttpAuthScheme::kBasic;
  ByteBuffer ProxyUser;
  SecureByteBuffer ProxyPassword;
  SecureByteBuffer ProxyAuthorization;
  bool FallBackToHTTPProxy = true;
  bool UseProxyAutoConfigURL = true;

  // WinINet.

  bool UseWinInet = false;
  bool UseWinInetCookies = true;
  bool ReadContentLength = false;
  /// Kept and answered only.
  bool UsePlatformHTTPClient = false;

  // Events and records.

  bool AlwaysFireStartTransfer = false;
  bool DebugTrace = false;
  bool InterruptImmediately = true;
  /// Fills `SentHeaders` and `TransferredRequest`.
  bool recordRequest = false;
};

}  // namespace tamble
