#pragma once

#include "net/http2/hpack_table.h"

namespace tamble {

/// What an Http2Connection needs of the component that it serves. A failure of any of these ends the connection's
/// present operation, and is its result.
class Http2Owner {
 public:
  /// Sends all the bytes. Received bytes may be handed to the connection meanwhile.
  virtual Status SendHttp2Bytes(ByteView bytes) = 0;
  /// Sends what the transport takes without waiting, and says how much that was in `sent`.
  virtual Status SendHttp2BytesNow(ByteView bytes, size_t& sent) = 0;
  /// Milliseconds, which may wrap.
  virtual uint32_t Http2TickCount() const = 0;
  virtual void LogHttp2(int32_t level, TextPieces message, std::string_view type) = 0;

  // The request.

  virtual void OnHttp2RequestField(HpackField field) = 0;
  /// The count of the body's bytes sent so far.
  virtual Status OnHttp2Progress(int64_t count) = 0;

  // The answer: any interim heads, the final head, data, and perhaps the fields of a trailer.

  virtual Status OnHttp2Header(HpackField field) = 0;
  virtual Status OnHttp2HeadEnd() = 0;
  virtual Status OnHttp2Data(ByteView bytes) = 0;
  virtual Status OnHttp2StreamEnd() = 0;
  /// Nothing more will come or go. `reason` is kHttp2StreamReset, with its text set, or kOk if the server names no
  /// error.
  virtual void OnHttp2StreamReset(Status reason) = 0;

 protected:
  ~Http2Owner() = default;
};

}  // namespace tamble
