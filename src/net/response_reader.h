#pragma once

#include "framework/component.h"
#include "net/response_head.h"

namespace tamble {

/// The size that a chunk-size line gives: hex digits, perhaps followed by extensions after a ";" (RFC 9112, 7.1.1).
/// -1 for any other line, and for a size above 0x7FFFFFFF.
int32_t ParseHexChunkSize(std::string_view line);

/// Takes an HTTP/1.x answer in pieces of any size, fills a ResponseHead and strips the body's framing (RFC 9112).
/// It passes over interim answers and trailers. Its failures are set on the component that it is given.
class ResponseReader {
 public:
  /// A failure of any of these ends the reading and is returned by Read().
  class Listener {
   public:
    virtual Status OnStatusLine() = 0;
    /// The field is in the head already. A folded line has an empty name.
    virtual Status OnHeaderLine(std::string_view line, std::string_view name, std::string_view value) = 0;
    virtual Status OnHeadEnd() = 0;
    virtual Status OnBody(ByteView bytes) = 0;

   protected:
    ~Listener() = default;
  };

  /// The most that the head may take, with any interim answers before it. The same goes for a chunk's size line, and
  /// for the trailer.
  static constexpr size_t kMaxHeadLength = 256 * 1024;

  ResponseReader(ResponseHead& head, Listener& listener, Component& errors)
      : head(head), listener(listener), errors(errors) {}

  /// Expects the answer to a request with that method, a text that must last as long as the reading.
  void Start(std::string_view requestMethod);
  /// Takes bytes from the front of `input` until it is empty or the answer is complete.
  Status Read(ByteView& input);
  bool IsComplete() const { return state == State::kComplete; }
  /// Whether the answer is whole if the connection ends here.
  Status CheckEndOfInput() const;

 private:
  enum class State {
    kStatusLine,
    kInterimHeader,
    kHeader,
    kSizedBody,
    kBodyUntilClose,
    kChunkSize,
    kChunkData,
    kChunkEnd,
    kTrailer,
    kComplete,
  };

  /// Whether the line begun so far, with `input` after it, may still begin "HTTP/".
  bool MayBeStatusLine(ByteView input) const;
  Status ReadLine(ByteView& input);
  Status ReadCountedBytes(ByteView& input, State next);
  Status ReadChunkEnd(ByteView& input);

  Status SetOverlongError() const;

  Status OnLine(std::string_view text);
  Status OnStatusLine(std::string_view text);
  Status OnInterimHeader(std::string_view text);
  Status OnHeader(std::string_view text);
  Status OnHeadEnd();
  Status OnChunkSize(std::string_view text);

  ResponseHead& head;
  Listener& listener;
  Component& errors;

  std::string_view method;
  State state = State::kComplete;
  /// The beginning of a line whose end has not come yet.
  ByteBuffer line;
  /// Of the lines that have been read since the head, the size line or the trailer began.
  size_t linesLength = 0;
  /// Of the sized body or of the chunk.
  int64_t bytesLeft = 0;
};

/// Fills the head from a status line, or fails with its text set and leaves the head empty.
Status TakeStatusLine(std::string_view line, ResponseHead& head, Component& errors);

/// These set the failure of an answer that ended before its status, or before all of it had come.
Status SetNoResponseError(Component& errors);
Status SetIncompleteResponseError(Component& errors);
Status SetIncompleteChunksError(Component& errors);
/// The same for a body whose transfer or content coding we do not know, and for one whose length cannot be believed.
Status SetUndecodableError(Component& errors);
Status SetInvalidLengthError(Component& errors);
/// The same for a body framed both by a Transfer-Encoding without chunked and by a Content-Length.
Status SetFramingConflictError(Component& errors);
/// The same for an answer whose status line, or status, is malformed, on either version.
Status SetMalformedStatusLineError(Component& errors);
Status SetMalformedStatusError(Component& errors);

}  // namespace tamble
