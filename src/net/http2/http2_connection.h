#pragma once

#include "net/deadline.h"
#include "net/http2/hpack.h"
#include "net/http2/http2_frames.h"
#include "net/http2/http2_owner.h"
#include "net/http2/http2_settings.h"
#include "net/http2/http2_stream.h"

namespace tamble {

/// Whether the field has a meaning only in HTTP/1.x, and must not be sent (RFC 7540, 8.1.2.2).
bool IsConnectionSpecificHeader(HpackField field);

/// The client's end of an HTTP/2 connection (RFC 7540), which runs one request at a time. It has no socket and never
/// waits. Its failures are set on the component that it is given, and after one it must not carry another request.
///
/// Bytes may arrive in the middle of a send. So frames are queued, and the replies to the peer's leave between ours.
/// Only the connection's own frames wait for the transport; the replies leave when it can take them.
class Http2Connection {
 public:
  Http2Connection(const Http2Settings& settings, Http2Owner& owner, Component& errors)
      : settings(settings), owner(owner), errors(errors) {}

  /// For each new connection.
  void Reset() { link = {}; }
  bool IsPrefaceSent() const { return link.prefaceSent; }
  /// The peer takes no more requests, or a send has broken off.
  bool IsSpent() const { return link.goingAway || link.sendFailure.Failed(); }

  Status SendPreface();
  /// Begins a request. Names are sent in lower case, and connection-specific fields not at all.
  Status OpenStream(const HpackEntryList& fields, bool endStream);
  /// Whether the request still lacks its end.
  bool IsRequestOpen() const { return link.stream.MaySendData(); }
  /// Whether the body must wait until the peer has widened a window.
  bool IsBlocked() const { return IsRequestOpen() && SendRoom() == 0; }
  /// Sends one frame from the front of `bytes`, as much as the peer allows, in pieces of `pieceSize`. `endStream` takes
  /// effect with the last of the bytes.
  Status SendData(ByteView& bytes, bool endStream, size_t pieceSize);
  /// Cancels the stream unless it is closed. Whatever still comes for it is dropped.
  Status CloseStream();
  /// Sends a PING if the connection has been silent for the keep-alive interval.
  Status CheckKeepAlive();

  /// Takes received bytes, in pieces of any size.
  Status OnData(ByteView bytes);
  /// Sends what waits, as far as the transport takes it without waiting. Received bytes arrive where no send may wait
  /// for the peer, which might read nothing until we do; so the replies that they ask for that do not leave at once
  /// are sent from here, in the owner's wait cycles.
  Status SendWaitingFrames();

 private:
  static constexpr uint32_t kInitialWindow = 65535;
  static constexpr uint32_t kInitialFrameSize = 16384;
  /// What may wait for a send under way, or for the peer to read, in bytes. Replies beyond it would take memory at the
  /// pace of the peer.
  static constexpr size_t kMostWaitingBytes = 64 * 1024;

  // Log levels.
  static constexpr int32_t kSummary = 1;
  static constexpr int32_t kDetail = 3;

  /// The fragments of a header block whose end has not come yet.
  struct HeaderBlock {
    /// 0 while there is none.
    uint32_t streamId = 0;
    bool endsStream = false;
    ByteBuffer bytes;
  };

  /// All that ends with the connection.
  struct Link {
    bool prefaceSent = false;
    bool goingAway = false;
    uint32_t nextStreamId = 1;
    Http2Stream stream;
    Deadline keepAlive;

    SettingsFrame::Values peer = {HpackTable::kMaxLimit, 0, 100, kInitialWindow, kInitialFrameSize, 32768};
    HpackTable sendingTable;
    HpackTable receivingTable;

    /// The size of both receive windows, as the preface announced it.
    uint32_t localWindow = kInitialWindow;
    int64_t sendWindow = kInitialWindow;
    int64_t receiveWindow = kInitialWindow;

    /// Received bytes that are not yet a whole frame.
    ByteBuffer input;
    HeaderBlock block;

    /// Whole frames that wait for their turn.
    SecureByteBuffer output;
    bool sending = false;
    /// Half a frame may have gone out, so nothing can follow.
    Status sendFailure;
  };

  // http2_connection.cpp
  size_t SendRoom() const;
  Status SelectFields(const HpackEntryList& fields, HpackEntryList& selected);
  Status QueueHeaderBlock(ByteView block, bool endStream);
  Status QueueWindowUpdate(uint32_t streamId, uint32_t increment);
  Status Queue(const Http2Frame& frame);
  Status Flush();
  Status SendInPieces(ByteView frame, size_t pieceSize);
  Status Send(ByteView bytes);
  void RenewKeepAlive();
  void LogFrame(std::string_view direction, FrameType type);
  /// A frame that the stream's state does not allow.
  Status RefuseInState(std::string_view action);

  // http2_reception.cpp
  Status ReadFrames(ByteReader& in);
  Status RefuseFrameSize(FrameType type, uint32_t length);
  Status OnFrame(FrameType type, ByteView bytes);
  template <class Frame>
  Status Handle(ByteView bytes, Status (Http2Connection::*handler)(const Frame&));
  Status OnDataFrame(const DataFrame& frame);
  Status OnHeadersFrame(const HeadersFrame& frame);
  Status OnPriorityFrame(const PriorityFrame& frame);
  Status OnRstStreamFrame(const RstStreamFrame& frame);
  Status OnSettingsFrame(const SettingsFrame& frame);
  Status OnPushPromiseFrame(const PushPromiseFrame& frame);
  Status OnPingFrame(const PingFrame& frame);
  Status OnGoAwayFrame(const GoAwayFrame& frame);
  Status OnWindowUpdateFrame(const WindowUpdateFrame& frame);
  Status OnContinuationFrame(const ContinuationFrame& frame);
  Status OnFragment(ByteView fragment, bool isLast);
  Status DecodeBlock(ByteView block, Hpack::DecodedBlock& decoded);
  Status DeliverFields(const HpackEntryList& fields, bool endsStream);
  std::string_view FindMalformedField(const HpackEntryList& fields, std::optional<std::string_view>& status,
                                      int64_t& length) const;
  Status EndStream();
  Status Consume(uint32_t length, std::string_view whose, int64_t& window);
  Status Refill(uint32_t length, uint32_t streamId, int64_t& window);
  /// A frame that answers one of the peer's.
  Status QueueReply(const Http2Frame& frame);
  Status ApplySetting(size_t index, uint32_t value);
  /// The peer has broken a rule. Unless `text` is empty, it becomes the error's text.
  Status EndConnection(Status error, TextPieces text = {});
  Status Refuse(std::string_view text) { return EndConnection(kHttp2ProtocolError, {text}); }
  Status ResetStream(Status error, TextPieces text);
  /// Tells the peer why the stream ends, as far as it can be told.
  void SendReset(Status error);

  const Http2Settings& settings;
  Http2Owner& owner;
  Component& errors;
  Link link;
};

}  // namespace tamble
