#pragma once

#include <array>
#include <span>

#include "net/header_list.h"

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

/// The status of an answer: three digits from 100 to 599 (RFC 9110, 15). Nothing else is one, on either version.
std::optional<int32_t> ParseStatusCode(std::string_view text);
/// The value of a Content-Length field: one decimal number, or a list of equal ones (RFC 9110, 8.6). Nothing else is
/// a length, a number too large for 64 bits included.
std::optional<int64_t> ParseContentLength(std::string_view value);

/// Replaces each CR and NUL of a field line with a blank, as a recipient may (RFC 9110, 5.5; RFC 9112, 2.2), so that
/// none reaches whoever logs, stores or forwards the field, where it could end the line or cut it.
void BlankOutBreaks(MutableByteView line);

/// A coding that a body may have been given, by its sender or on its way: a content coding, or chunked, which frames
/// the body and is only ever a transfer coding (RFC 9112, 7).
enum class BodyCoding : uint8_t { kGzip, kDeflate, kChunked };

/// The field whose value names codings.
enum class CodingField : uint8_t { kTransferEncoding, kContentEncoding };

/// The codings that Transfer-Encoding or Content-Encoding fields name, in the order in which they were applied.
/// "identity" is none.
struct CodingList {
  /// More codings than anyone would use in earnest are taken for an attack on our memory.
  static constexpr size_t kMaxCodings = 4;

  std::array<BodyCoding, kMaxCodings> codings{};
  size_t count = 0;
  /// A name that we cannot decode has been seen, or too many codings.
  bool undecodable = false;
  /// A field has come, if it named no coding ("identity", or nothing at all).
  bool isPresent = false;

  std::span<const BodyCoding> Codings() const { return std::span(codings).first(count); }
  /// Adds the codings of one field's value. "chunked" names a coding only in a Transfer-Encoding.
  void Add(std::string_view value, CodingField field);
};

/// The status line and header fields of an answer, and what they say about its body.
struct ResponseHead {
  /// The fields that say where the body ends and what it holds.
  enum class Framing : uint8_t { kNone, kLength, kTransferCodings, kContentCodings };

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
  /// Negative when it is not given or cannot be believed, or when the body has a transfer coding.
  int64_t contentLength = kUnknownLength;
  /// What the Content-Length fields say, chunked or not: kInvalidLength when one is malformed or they disagree.
  int64_t announcedLength = kUnknownLength;
  /// The last transfer coding is chunked.
  bool isChunked = false;
  /// With chunked, if it comes.
  CodingList transferCodings;
  CodingList contentCodings;

  void ClearResponseHead() { *this = {}; }
  /// A status that is not one leaves `StatusCode` 0.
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
  /// A chunked answer that gives a length too may be an attempt to smuggle one answer into another, and an HTTP/1.0
  /// sender of a transfer coding may have kept a part of the body back, so the connection must not carry the next
  /// (RFC 9112, 6.1).
  bool HasConflictingFraming() const {
    return HasTransferEncoding() && (announcedLength != kUnknownLength || responseVersion.Equals("HTTP/1.0"));
  }
  /// A Transfer-Encoding overrides any Content-Length (RFC 9112, 6.3), also one that names no coding.
  bool HasTransferEncoding() const { return transferCodings.isPresent; }
  /// Without chunked last, the body ends only with the connection (RFC 9112, 6.3), so a Content-Length beside the
  /// Transfer-Encoding says where another reader would end it.
  bool HasLengthBesideCodings() const {
    return HasTransferEncoding() && !isChunked && announcedLength != kUnknownLength;
  }
  /// Whether the transfer codings can be undone: chunked only at the end, and each other one known.
  bool HasDecodableFraming() const;
  /// The transfer codings that are left in the body once its framing is undone.
  std::span<const BodyCoding> TransferCodingsInBody() const;
  bool AnnouncesClose() const;

 private:
  /// The framing field that this line gives in a form that other readers take otherwise, or kNone.
  Framing AmbiguousFraming(std::string_view name, std::string_view value) const;
  void RefuseFraming(Framing framing);
  void AddTransferCodings(std::string_view value);
};

}  // namespace tamble
