// What an Http2Connection sends.

#include "net/http2/http2_connection.h"

#include <limits>

namespace tamble {
namespace {

constexpr std::string_view kPreface = "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n";
constexpr auto kLargestWindow = static_cast<int32_t>(Http2Frame::kLargestWindow);

}  // namespace

// Case does not matter here. The pair "te: trailers" passes, while "te: gzip" counts as
// connection-specific.
bool IsConnectionSpecificHeader(HpackField field) {
  for (const char* name : {"connection", "keep-alive", "proxy-connection", "transfer-encoding", "upgrade"}) {
    if (EqualsIgnoreCase(field.name, name)) return true;
  }
  return EqualsIgnoreCase(field.name, "te") && !EqualsIgnoreCase(field.value, "trailers");
}

// The connection's window begins at 65535, so the increment may be at most 2147483647 - 65535 =
// 2147418112. A setting of 0 or less becomes 1.
Status Http2Connection::SendPreface() {
  // The peer would take an increment of 0, or one that makes the connection's window overflow, as an error.
  link.localWindow = std::clamp<int32_t>(settings.HTTP2LocalWindowSize, 1, kLargestWindow - kInitialWindow);
  SettingsFrame frame;
  frame.values[SettingsFrame::kEnablePush] = 0;
  frame.values[SettingsFrame::kMaxConcurrentStreams] = link.peer[SettingsFrame::kMaxConcurrentStreams];
  frame.values[SettingsFrame::kInitialWindowSize] = link.localWindow;

  // The preface must be the first thing on the wire, with SETTINGS as its first frame. Replies
  // that were queued before it are set aside here and put back behind it.
  const SecureByteBuffer earlyReplies = std::exchange(link.output, {});
  TRY(link.output.AppendString(kPreface));
  TRY(Queue(frame));
  // SETTINGS changes only the windows of streams. The connection's own, which is stream 0, can
  // grow only by an increment: with a local window of 100000 it becomes 65535 + 100000 = 165535.
  TRY(QueueWindowUpdate(0, link.localWindow));
  TRY(link.output.AppendBuffer(earlyReplies));
  link.receiveWindow += link.localWindow;
  // Flush sends nothing until this is set.
  link.prefaceSent = true;
  return Flush();
}

Status Http2Connection::OpenStream(const HpackEntryList& fields, bool endStream) {
  HpackEntryList selected;
  TRY(SelectFields(fields, selected));
  SecureByteBuffer block;
  TRY(Hpack::EncodeHeaderBlock(selected, {.namesWithoutIndexing = settings.HTTP2HeadersWithoutIndexing.Text()},
                               link.sendingTable, block));
  const bool asksForHead = std::any_of(selected.begin(), selected.end(), [](const HpackEntry& entry) {
    return entry.Field() == HpackField{":method", "HEAD"};
  });
  // The stream is replaced whole, with fresh windows. link.sendWindow belongs to the connection
  // and keeps what earlier requests have left of it.
  link.stream = {.id = link.nextStreamId,
                 .state = endStream ? StreamState::kHalfClosedLocal : StreamState::kOpened,
                 .hasNoContent = asksForHead,
                 .sendWindow = link.peer[SettingsFrame::kInitialWindowSize],
                 .receiveWindow = link.localWindow};
  link.nextStreamId += 2;
  TRY(QueueHeaderBlock(block, endStream));
  return Flush();
}

Status Http2Connection::SelectFields(const HpackEntryList& fields, HpackEntryList& selected) {
  owner.LogHttp2(kDetail, {"Sending Headers:"}, "Info");
  for (const HpackEntry& entry : fields) {
    if (IsConnectionSpecificHeader(entry.Field())) continue;
    TRY(AppendField(entry.Field(), selected));
    selected.Last()->name.ToLower();
    owner.OnHttp2RequestField(selected.Last()->Field());
  }
  return kOk;
}

// With a frame size of 16384, a block of 40000 bytes becomes HEADERS with 16384, CONTINUATION with
// 16384 and CONTINUATION with 7232, which alone has END_HEADERS. No other frame may come between
// them, so all are queued before anything is flushed.
Status Http2Connection::QueueHeaderBlock(ByteView block, bool endStream) {
  const auto queueFragment = [&](auto frame, uint8_t flags) {
    frame.fragment = block.first(std::min<size_t>(block.size(), link.peer[SettingsFrame::kMaxFrameSize]));
    block = block.subspan(frame.fragment.size());
    frame.streamId = link.stream.id;
    frame.flags = block.empty() ? flags | Http2Frame::kEndHeaders : flags;
    return Queue(frame);
  };
  TRY(queueFragment(HeadersFrame(), endStream ? Http2Frame::kEndStream : 0));
  while (!block.empty()) TRY(queueFragment(ContinuationFrame(), 0));
  return kOk;
}

size_t Http2Connection::SendRoom() const {
  // A stream's window can become negative when the peer lowers its initial size; that counts as no
  // room. Windows of 50000 and 20000 with a frame size of 16384 give 16384.
  const int64_t window = std::min(link.sendWindow, link.stream.sendWindow);
  return static_cast<size_t>(std::clamp<int64_t>(window, 0, link.peer[SettingsFrame::kMaxFrameSize]));
}

Status Http2Connection::SendData(ByteView& bytes, bool endStream, size_t pieceSize) {
  if (!IsRequestOpen()) {
    return errors.SetError(kHttp2ProtocolError,
                           {"PROTOCOL_ERROR: Send Data Frame with error state ", link.stream.StateName(), '.'});
  }
  DataFrame frame;
  frame.streamId = link.stream.id;
  frame.data = bytes.first(std::min(bytes.size(), SendRoom()));
  // With 20000 bytes and room for 16384, this call leaves 3616 in `bytes` and sends no END_STREAM.
  // The view moves on before anything is sent, so after a failure it does not tell what has gone
  // out.
  bytes = bytes.subspan(frame.data.size());
  link.sendWindow -= static_cast<int64_t>(frame.data.size());
  link.stream.sendWindow -= static_cast<int64_t>(frame.data.size());
  if (endStream && bytes.empty()) {
    frame.flags = Http2Frame::kEndStream;
    link.stream.OnEndStreamSent();
  }

  ByteBuffer wire;
  TRY(frame.Write(wire));
  TRY(Flush());  // What waits may end in the middle of a frame.
  LogFrame("Send", frame.type);
  // While this is set, Flush and SendWaitingFrames do nothing, so replies queued between the
  // pieces cannot land inside the DATA frame.
  link.sending = true;
  link.sendFailure = SendInPieces(wire, pieceSize);
  link.sending = false;
  TRY(link.sendFailure);
  Flush().Ignore();  // The server may have answered in full and gone; if not, the failure comes up again.
  return kOk;
}

/// The frame's header goes with the first piece, and does not count as progress.
Status Http2Connection::SendInPieces(ByteView frame, size_t pieceSize) {
  // A frame with 10000 bytes of data and a `pieceSize` of 4096 goes out as 4105, 4096 and 1808
  // bytes, with progress at 4096, 8192 and 10000. `pieceSize` must be above 0, or the loop would
  // stand still after the header.
  for (size_t header = Http2Frame::kHeaderLength; !frame.empty(); header = 0) {
    const size_t count = std::min(frame.size() - header, pieceSize);
    TRY(Send(frame.first(header + count)));
    frame = frame.subspan(header + count);
    link.stream.bodyBytesSent += static_cast<int64_t>(count);
    if (count > 0) TRY(owner.OnHttp2Progress(link.stream.bodyBytesSent));
  }
  return kOk;
}

Status Http2Connection::CloseStream() {
  // The state is given up first, so a second call sends nothing, even if this one fails.
  const StreamState state = std::exchange(link.stream.state, StreamState::kIdle);
  if (state == StreamState::kIdle || state == StreamState::kClosed) return kOk;
  RstStreamFrame frame;
  frame.streamId = link.stream.id;
  frame.errorCode = Http2Frame::kCancel;
  TRY(Queue(frame));
  return Flush();
}

Status Http2Connection::CheckKeepAlive() {
  if (!link.prefaceSent || settings.HTTP2KeepaliveInterval <= 0) return kOk;
  const uint32_t now = owner.Http2TickCount();
  if (!link.keepAlive.HasPassed(now)) return kOk;
  RenewKeepAlive();  // The PING may have to wait its turn.
  ByteBuffer20 stamp;
  // Eight hex digits fill the 8 bytes that a PING must hold: a tick count of 0x1234 gives
  // 00001234.
  TRY(stamp.Format("%08X", static_cast<unsigned>(now)));
  PingFrame frame;
  frame.opaqueData = stamp;
  TRY(Queue(frame));
  return Flush();
}

void Http2Connection::RenewKeepAlive() {
  // That is 2147483 seconds, or 2147483000 milliseconds, which still fits int32_t.
  constexpr int32_t kMostSeconds = std::numeric_limits<int32_t>::max() / 1000;
  link.keepAlive.Start(owner.Http2TickCount(), std::clamp(settings.HTTP2KeepaliveInterval, 0, kMostSeconds) * 1000);
}

Status Http2Connection::QueueWindowUpdate(uint32_t streamId, uint32_t increment) {
  WindowUpdateFrame frame;
  frame.streamId = streamId;
  frame.increment = increment;
  return Queue(frame);
}

Status Http2Connection::Queue(const Http2Frame& frame) {
  LogFrame("Send", frame.type);
  const size_t wholeFrames = link.output.Length();
  const Status status = frame.Write(link.output);
  // Without this, the next frame would follow a fragment of the failed one.
  if (status.Failed()) link.output.Truncate(wholeFrames);
  return status;
}

/// Inside another send, it leaves the work to that one.
Status Http2Connection::Flush() {
  if (link.sending || !link.prefaceSent) return kOk;
  link.sending = true;
  // Each round takes the buffer before sending it. Frames queued during Send go into a fresh one,
  // which the next round picks up, and do not disturb the bytes under way.
  Status status;
  while (status.Ok() && !link.output.IsEmpty()) status = Send(std::exchange(link.output, {}));
  link.sending = false;
  return status;
}

Status Http2Connection::SendWaitingFrames() {
  if (link.sending || !link.prefaceSent || link.output.IsEmpty()) return kOk;
  if (link.sendFailure.Failed()) return errors.SetError(link.sendFailure, "An earlier HTTP/2 frame could not be sent.");
  RenewKeepAlive();
  size_t sent = 0;
  link.sendFailure = owner.SendHttp2BytesNow(link.output, sent);
  // If 30 of 100 bytes were taken, 70 stay, perhaps from the middle of a frame, and the next send
  // has to begin with them.
  link.output.RemoveFront(std::min(sent, link.output.Length()));
  return link.sendFailure;
}

Status Http2Connection::Send(ByteView bytes) {
  if (link.sendFailure.Failed()) return errors.SetError(link.sendFailure, "An earlier HTTP/2 frame could not be sent.");
  RenewKeepAlive();
  link.sendFailure = owner.SendHttp2Bytes(bytes);
  return link.sendFailure;
}

void Http2Connection::LogFrame(std::string_view direction, FrameType type) {
  owner.LogHttp2(kDetail,
                 {direction, " HTTP/2 Frame type is ", Http2Frame::TypeName(type), '(', static_cast<int>(type), ")."},
                 "HTTP2");
}

Status Http2Connection::RefuseInState(std::string_view action) {
  return EndConnection(kHttp2ProtocolError,
                       {"PROTOCOL_ERROR: ", action, " Frame with error state ", link.stream.StateName(), '.'});
}

}  // namespace tamble
