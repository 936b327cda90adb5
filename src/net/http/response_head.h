#pragma once

#include "net/http/header_list.h"

namespace tamble {

/// The status codes that the client treats specially.
enum HttpStatusCode : int32_t {
  kSwitchingProtocols = 101,
  kNoContent = 204,
  kFound = 302,
  kSeeOther = 303,
  kNotModified = 304,
  kUseProxy = 305,
  kUnauthorized = 401,
  kProxyAuthenticationRequired = 407,
};

enum class ContentCoding { kNone, kGzip, kDeflate };

/// The status line and header fields of an answer, and what they say about its body.
struct ResponseHead {
  static constexpr int64_t kUnknownLength = -1;
  static constexpr int64_t kInvalidLength = -2;

  ByteBuffer30 StatusLine;
  int32_t StatusCode = 0;
  ByteBuffer20 responseVersion;
  ByteBuffer20 reasonPhrase;

  /// Every header line as it came, each followed by CR LF.
  ByteBuffer TransferredHeaders;
  HeaderList ResponseHeaders;

  ByteBuffer responseContentType;
  /// Negative when it is not given or cannot be believed, or when the body is chunked.
  int64_t contentLength = kUnknownLength;
  /// What the Content-Length fields say, chunked or not: kInvalidLength when one is malformed or they disagree.
  int64_t announcedLength = kUnknownLength;
  bool isChunked = false;
  ContentCoding contentCoding = ContentCoding::kNone;

  void ClearResponseHead() { *this = {}; }
  Status SetStatusLine(std::string_view line);
  /// For an answer that brings only a number.
  Status SetStatus(std::string_view version, std::string_view number);
  /// Adds a field to `ResponseHeaders` and notes what it says about the body.
  Status AddField(std::string_view name, std::string_view value);

  bool IsInterim() const { return StatusCode / 100 == 1 && StatusCode != kSwitchingProtocols; }
  bool IsSuccess() const { return StatusCode / 100 == 2; }
  bool IsRedirection() const { return StatusCode / 100 == 3; }
  bool IsChallenge() const { return StatusCode == kUnauthorized || StatusCode == kProxyAuthenticationRequired; }
  /// Whether a body follows, if only an empty one (RFC 9112, 6.3).
  bool HasBody(std::string_view requestMethod) const;
  /// A body framed by such a length has no end that can be trusted (RFC 9112, 6.3).
  bool HasInvalidLength() const { return announcedLength == kInvalidLength; }
  /// A chunked answer that gives a length too may be an attempt to smuggle one answer into another, so the
  /// connection must not carry the next (RFC 9112, 6.1).
  bool HasConflictingFraming() const { return isChunked && announcedLength != kUnknownLength; }
  bool AnnouncesClose() const;
};

}  // namespace tamble
