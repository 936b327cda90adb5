// What an Http2Connection makes of the frames that it receives. The misspellings in the texts are deliberate.

#include "net/http2/http2_connection.h"
#include "net/response_reader.h"

namespace tamble {
namespace {

constexpr uint32_t kLargestFrameSize = 0xFFFFFF;
constexpr int64_t kLargestWindow = Http2Frame::kLargestWindow;

constexpr std::string_view kTooLargeText =
    "PROTOCOL_ERROR: Receive Headers Frame with a header list that is too large.";

/// The values that a setting may take (RFC 7540, 6.5.2), and what is refused beyond them.
struct SettingRule {
  std::string_view name;
  uint32_t least = 0;
  uint32_t most = 0xFFFFFFFF;
  Status refusal = kOk;
  std::string_view refusalText = {};
};

constexpr SettingRule kSettingRules[SettingsFrame::kCount] = {
    {"HEADER_TABLE_SIZE"},
    {"ENABLE_PUSH", 0, 1, kHttp2ProtocolError, "PROTOCOL_ERROR: Receive Settings Frame with EnablePush "},
    {"MAX_CONCURRENT_STREAMS"},
    {"INITIAL_WINDOW_SIZE", 0, Http2Frame::kLargestWindow, kHttp2FlowControlError,
     "FLOW_CONTROL_ERROR: Receive Settings Frame with InitialWindowSize "},
    {"MAX_FRAME_SIZE", 16384, kLargestFrameSize, kHttp2ProtocolError,
     "PROTOCOL_ERROR: Receive Settings Frame with MaxFrameSize "},
    {"MAX_HEADER_LIST_SIZE"},
};

/// A name is lower case, and holds no blank, control or colon but for the one that begins a pseudo-header (RFC 9113,
/// 8.2.1). Fields end up in header lines, also in those of later requests, where a line break would forge others (RFC
/// 7540, 10.3).
bool IsWellFormed(HpackField field) {
  constexpr std::string_view kBreaks("\r\n\0", 3);
  const std::string_view name = field.name.starts_with(':') ? field.name.substr(1) : field.name;
  const auto isNameByte = [](char letter) {
    const auto byte = static_cast<uint8_t>(letter);
    return byte > ' ' && byte < 0x7F && byte != ':' && (byte < 'A' || byte > 'Z');
  };
  return !name.empty() && std::all_of(name.begin(), name.end(), isNameByte) &&
         field.value.find_first_of(kBreaks) == kNotFound;
}

/// The status of HTTP/1.x, but for 101, which HTTP/2 has not (RFC 9113, 8.6).
std::optional<int32_t> ParseStatus(std::string_view value) {
  const std::optional<int32_t> status = ParseStatusCode(value);
  return status != kSwitchingProtocols ? status : std::nullopt;
}

bool IsInterimStatus(int32_t status) { return status / 100 == 1; }

}  // namespace

Status Http2Connection::OnData(ByteView bytes) {
  RenewKeepAlive();
  TRY(link.input.Append(bytes));
  ByteReader in(link.input);
  const Status status = ReadFrames(in);
  if (in.Position() > 0) link.input.RemoveFront(in.Position());
  TRY(status);
  return SendWaitingFrames();
}

Status Http2Connection::ReadFrames(ByteReader& in) {
  for (;;) {
    FrameType type{};
    uint32_t length = 0;
    ByteView bytes;
    // We announce no SETTINGS_MAX_FRAME_SIZE, so the initial one holds (RFC 7540, 4.2).
    const Status taken = Http2Frame::Take(in, kInitialFrameSize, type, length, bytes);
    if (taken == kHttp2FrameSizeError) return RefuseFrameSize(type, length);
    if (taken.Failed()) return kOk;
    TRY(OnFrame(type, bytes));
  }
}

/// The rest of the bytes cannot be framed.
Status Http2Connection::RefuseFrameSize(FrameType type, uint32_t length) {
  return EndConnection(kHttp2FrameSizeError, {"FRAME_SIZE_ERROR: Receive ", Http2Frame::TypeName(type),
                                              " with payloadLen ", length, " more than ", kInitialFrameSize, '.'});
}

template <class Frame>
Status Http2Connection::Handle(ByteView bytes, Status (Http2Connection::*handler)(const Frame&)) {
  Frame frame;
  if (const Status status = frame.Read(bytes, errors); status.Failed()) return EndConnection(status);
  return (this->*handler)(frame);
}

Status Http2Connection::OnFrame(FrameType type, ByteView bytes) {
  LogFrame("Received", type);
  if (link.block.streamId != 0 && type != FrameType::kContinuation) {
    return Refuse("PROTOCOL_ERROR: Receive another Frame in the middle of a header block.");
  }
  switch (type) {
    case FrameType::kData: return Handle(bytes, &Http2Connection::OnDataFrame);
    case FrameType::kHeaders: return Handle(bytes, &Http2Connection::OnHeadersFrame);
    case FrameType::kPriority: return Handle(bytes, &Http2Connection::OnPriorityFrame);
    case FrameType::kRstStream: return Handle(bytes, &Http2Connection::OnRstStreamFrame);
    case FrameType::kSettings: return Handle(bytes, &Http2Connection::OnSettingsFrame);
    case FrameType::kPushPromise: return Handle(bytes, &Http2Connection::OnPushPromiseFrame);
    case FrameType::kPing: return Handle(bytes, &Http2Connection::OnPingFrame);
    case FrameType::kGoAway: return Handle(bytes, &Http2Connection::OnGoAwayFrame);
    case FrameType::kWindowUpdate: return Handle(bytes, &Http2Connection::OnWindowUpdateFrame);
    case FrameType::kContinuation: return Handle(bytes, &Http2Connection::OnContinuationFrame);
  }
  return kOk;  // An extension (RFC 7540, 5.5).
}

// The answer's frames. Those of other streams are dropped, but they still count for the window and the table.

Status Http2Connection::OnDataFrame(const DataFrame& frame) {
  if (frame.streamId == 0) return Refuse("PROTOCOL_ERROR: Receive Data Frame with StreamIdentifier is 0.");
  const bool isOurs = link.stream.Owns(frame.streamId);
  if (isOurs && (!link.stream.MayReceiveData() || !link.stream.answered)) return Refuse("PROTOCOL_ERROR");
  // The padding counts as well (RFC 7540, 6.1).
  TRY(Consume(frame.payloadLength, "connection", link.receiveWindow));
  if (isOurs) {
    TRY(Consume(frame.payloadLength, "stream", link.stream.receiveWindow));
    link.stream.dataReceived += static_cast<int64_t>(frame.data.size());
    if (link.stream.announcedLength >= 0 && link.stream.dataReceived > link.stream.announcedLength) {
      return ResetStream(kHttp2ProtocolError, {"PROTOCOL_ERROR: Receive Data Frame beyond the content-length."});
    }
    TRY(owner.OnHttp2Data(frame.data));
    if (frame.Has(Http2Frame::kEndStream)) TRY(EndStream());
    TRY(Refill(frame.payloadLength, frame.streamId, link.stream.receiveWindow));
  }
  return Refill(frame.payloadLength, 0, link.receiveWindow);
}

/// The peer may send no more than a window holds (RFC 7540, 6.9.1).
Status Http2Connection::Consume(uint32_t length, std::string_view whose, int64_t& window) {
  if (length > window) {
    return EndConnection(kHttp2FlowControlError,
                         {"FLOW_CONTROL_ERROR: Receive Data Frame beyond the ", whose, "'s window."});
  }
  window -= length;
  return kOk;
}

/// Fills up a receive window once it is half used.
Status Http2Connection::Refill(uint32_t length, uint32_t streamId, int64_t& window) {
  if (length == 0 || window > link.localWindow / 2) return kOk;
  WindowUpdateFrame frame;
  frame.streamId = streamId;
  frame.increment = static_cast<uint32_t>(link.localWindow - std::exchange(window, link.localWindow));
  return QueueReply(frame);
}

/// Replies leave only between our own frames, and a peer that asks for ever more of them while it reads nothing is
/// told to stop (RFC 7540, 10.5). Otherwise they leave at the end of the bytes that asked for them, or as soon as the
/// transport takes them.
Status Http2Connection::QueueReply(const Http2Frame& frame) {
  if (link.output.Length() >= kMostWaitingBytes) TRY(SendWaitingFrames());
  if (link.output.Length() >= kMostWaitingBytes) {
    return EndConnection(kHttp2EnhanceYourCalm,
                         {"ENHANCE_YOUR_CALM: Receive more frames that ask for a reply than can wait."});
  }
  return Queue(frame);
}

Status Http2Connection::OnHeadersFrame(const HeadersFrame& frame) {
  if (frame.streamId == 0) return Refuse("PROTOCOL_ERROR");
  if (link.stream.Owns(frame.streamId) && !link.stream.MayReceiveHeaders()) return RefuseInState("Receive Headers");
  link.block.streamId = frame.streamId;
  link.block.endsStream = frame.Has(Http2Frame::kEndStream);
  return OnFragment(frame.fragment, frame.Has(Http2Frame::kEndHeaders));
}

Status Http2Connection::OnContinuationFrame(const ContinuationFrame& frame) {
  if (frame.streamId == 0) return Refuse("PROTOCOL_ERROR: Receive Continuation Frame with StreamIdentifier is 0.");
  if (frame.streamId != link.block.streamId) return RefuseInState("Receive Continuation");
  return OnFragment(frame.fragment, frame.Has(Http2Frame::kEndHeaders));
}

Status Http2Connection::OnFragment(ByteView fragment, bool isLast) {
  if (link.block.bytes.Length() + fragment.size() > Hpack::kMaxListSize) return Refuse(kTooLargeText);
  TRY(link.block.bytes.Append(fragment));
  if (!isLast) return kOk;
  const HeaderBlock block = std::exchange(link.block, {});
  Hpack::DecodedBlock decoded;
  TRY(DecodeBlock(block.bytes, decoded));
  // Another stream's block costs as much to decode, so it counts with those of the present request.
  link.stream.listSize += decoded.listSize;
  if (link.stream.listSize > Hpack::kMaxListSize) return Refuse(kTooLargeText);
  if (!link.stream.Owns(block.streamId)) return kOk;
  TRY(DeliverFields(decoded.fields, block.endsStream));
  return block.endsStream ? EndStream() : kOk;
}

Status Http2Connection::DecodeBlock(ByteView block, Hpack::DecodedBlock& decoded) {
  const Status status = Hpack::DecodeHeaderBlock(block, link.receivingTable, decoded);
  if (status == kHttp2ProtocolError) return Refuse(kTooLargeText);
  // The table is out of step with the peer's, so no later block can be read (RFC 7540, 4.3).
  if (status.Failed()) return EndConnection(status, {Http2Frame::ErrorCodeText(kHttp2CompressionError.Code())});
  for (const uint32_t size : decoded.sizeUpdates) {
    owner.LogHttp2(kSummary, {"HTTP/2 Headers frame received. SETTINGS_HEADER_TABLE_SIZE : ", size, '.'}, "Info");
  }
  return kOk;
}

/// A head must have a status, and only a trailer, which ends the stream, has none (RFC 7540, 8.1 and 8.1.2.4). Nothing
/// of a malformed block is handed on.
Status Http2Connection::DeliverFields(const HpackEntryList& fields, bool endsStream) {
  const bool hasStatus = std::any_of(fields.begin(), fields.end(),
                                     [](const HpackEntry& entry) { return entry.Field().name == ":status"; });
  if (!hasStatus && !link.stream.answered) {
    return ResetStream(kHttp2ProtocolError, {"PROTOCOL_ERROR: Receive Headers Frame without a status."});
  }
  if (!hasStatus && !endsStream) {
    return ResetStream(kHttp2ProtocolError, {"PROTOCOL_ERROR: Receive a trailer that does not end the stream."});
  }
  std::optional<std::string_view> statusText;
  int64_t length = -1;
  if (const std::string_view fault = FindMalformedField(fields, statusText, length); !fault.empty()) {
    return ResetStream(kHttp2ProtocolError, {"PROTOCOL_ERROR: Receive Headers Frame with ", fault, '.'});
  }
  // The status means the same in either version, and so does its fault. 0 for a trailer, which has none.
  const int32_t status = statusText ? ParseStatus(*statusText).value_or(0) : 0;
  if (statusText && status == 0) {
    SendReset(kHttp2ProtocolError);
    return SetMalformedStatusError(errors);
  }
  if (statusText) {
    link.stream.answered = !IsInterimStatus(status);
    if (!link.stream.answered && endsStream) {
      return ResetStream(kHttp2ProtocolError, {"PROTOCOL_ERROR: Receive an interim head that ends the stream."});
    }
    if (status == kNoContent || status == kNotModified) link.stream.hasNoContent = true;
    // Only that of the final head counts.
    if (link.stream.answered) link.stream.announcedLength = length;
  }
  for (const HpackEntry& entry : fields) TRY(owner.OnHttp2Header(entry.Field()));
  return statusText ? owner.OnHttp2HeadEnd() : kOk;
}

/// The status is the only pseudo-header of an answer, and comes before the other fields (RFC 7540, 8.1.2.1); fields
/// that belong to one HTTP/1.x connection have no place (8.1.2.2). Only a plain number, the same in every such field,
/// can be held against the data (8.1.2.6). Empty if the block is well formed.
std::string_view Http2Connection::FindMalformedField(const HpackEntryList& fields,
                                                     std::optional<std::string_view>& status, int64_t& length) const {
  bool fieldSeen = false;
  for (const HpackEntry& entry : fields) {
    const HpackField field = entry.Field();
    if (!IsWellFormed(field)) return "a malformed field";
    if (IsConnectionSpecificHeader(field)) return "a connection-specific field";
    const bool isPseudoHeader = field.name.starts_with(':');
    if (isPseudoHeader && (fieldSeen || field.name != ":status")) return "a misplaced pseudo-header";
    fieldSeen = fieldSeen || !isPseudoHeader;
    if (isPseudoHeader) {
      if (status || link.stream.answered) return "a second status";
      status = field.value;
    }
    if (EqualsIgnoreCase(field.name, "content-length")) {
      const std::optional<int64_t> value = ParseContentLength(field.value);
      if (!value || (length >= 0 && *value != length)) return "a malformed content-length";
      length = *value;
    }
  }
  return {};
}

/// A stream error (RFC 7540, 5.4.2), such as a malformed answer (8.1.2.6), which the request does not survive.
Status Http2Connection::ResetStream(Status error, TextPieces text) {
  SendReset(error);
  return errors.SetError(error, text);
}

void Http2Connection::SendReset(Status error) {
  link.stream.state = StreamState::kClosed;
  RstStreamFrame frame;
  frame.streamId = link.stream.id;
  frame.errorCode = static_cast<uint32_t>(error.Code());
  if (Queue(frame).Ok()) SendWaitingFrames().Ignore();  // The request fails whether or not the peer hears why.
}

/// A connection error (RFC 7540, 5.4.1): the peer hears why in a GOAWAY, and nothing more is read. The error's code is
/// the protocol's, but for a failure of our own.
Status Http2Connection::EndConnection(Status error, TextPieces text) {
  // A send may clear the error that is set already, so it is set again afterwards.
  ByteBuffer reason;
  (text.size() > 0 ? reason.AssignAll(text) : reason.AssignString(errors.ErrorText())).Ignore();
  const auto code = static_cast<uint32_t>(error.Code());
  link.goingAway = true;
  GoAwayFrame frame;
  frame.lastStreamId = 0;  // We take no pushed streams.
  frame.errorCode = code > 0 && code <= Http2Frame::kLastErrorCode ? code : Http2Frame::kInternalError;
  if (Queue(frame).Ok()) SendWaitingFrames().Ignore();  // The connection ends whether or not the peer hears why.
  return errors.SetError(error, reason.Text());
}

/// The data must add up to the content-length, where the answer has content (RFC 7540, 8.1.2.6).
Status Http2Connection::EndStream() {
  const Http2Stream& stream = link.stream;
  if (!stream.hasNoContent && stream.announcedLength >= 0 && stream.dataReceived != stream.announcedLength) {
    return ResetStream(kHttp2ProtocolError,
                       {"PROTOCOL_ERROR: Receive the end of the stream short of the content-length."});
  }
  link.stream.OnEndStreamReceived();
  return owner.OnHttp2StreamEnd();
}

Status Http2Connection::OnRstStreamFrame(const RstStreamFrame& frame) {
  if (frame.streamId == 0) return Refuse("PROTOCOL_ERROR: Receive RstStream Frame with StreamIdentifier is 0.");
  if (!link.stream.Owns(frame.streamId)) return kOk;
  if (link.stream.peerClosed) return RefuseInState("Receive RstStream");
  link.stream.OnResetReceived();
  Status reason;
  if (frame.errorCode != Http2Frame::kNoError) {
    reason = errors.SetError(kHttp2StreamReset,
                             {"HTTP/2 Protocol Error: Stream reset. ", Http2Frame::ErrorCodeText(frame.errorCode),
                              " Error code ", Http2Frame::ErrorCodeName(frame.errorCode), '.'});
  }
  owner.OnHttp2StreamReset(reason);
  return kOk;
}

Status Http2Connection::OnPriorityFrame(const PriorityFrame& frame) {
  return frame.streamId == 0 ? Refuse("PROTOCOL_ERROR") : kOk;
}

Status Http2Connection::OnPushPromiseFrame(const PushPromiseFrame& /*frame*/) {
  return Refuse("PROTOCOL_ERROR: Receive PushPromise Frame, but enable accept PushPromise ia false.");
}

// The connection's own frames, which may come whatever the stream's state.

// The frame's length has been checked with its ACK flag.
Status Http2Connection::OnSettingsFrame(const SettingsFrame& frame) {
  if (frame.Has(Http2Frame::kAck)) return kOk;
  for (size_t index = 0; index < SettingsFrame::kCount; ++index) {
    if (frame.values[index] != SettingsFrame::kAbsent) TRY(ApplySetting(index, frame.values[index]));
  }
  SettingsFrame reply;
  reply.flags = Http2Frame::kAck;
  return QueueReply(reply);
}

Status Http2Connection::ApplySetting(size_t index, uint32_t value) {
  const SettingRule& rule = kSettingRules[index];
  if (value < rule.least || value > rule.most) return EndConnection(rule.refusal, {rule.refusalText, value, '.'});
  const uint32_t previous = std::exchange(link.peer[index], value);
  if (index == SettingsFrame::kHeaderTableSize) link.sendingTable.SetLimit(std::min(value, HpackTable::kMaxLimit));
  // This may leave the window negative, but not above the largest (RFC 7540, 6.9.2). A stream that has ended has no
  // window left to move, and the next one starts from the new size.
  if (index == SettingsFrame::kInitialWindowSize && link.stream.IsOpen()) {
    link.stream.sendWindow += int64_t{value} - previous;
    if (link.stream.sendWindow > kLargestWindow) {
      return EndConnection(kHttp2FlowControlError,
                           {rule.refusalText, value, ", which takes a window beyond ", kLargestWindow, '.'});
    }
  }
  owner.LogHttp2(
      kSummary,
      {"HTTP / 2 Settings frame received. HTTP2_SETTINGS_", rule.name, " : ", static_cast<int32_t>(value), '.'},
      "Info");
  return kOk;
}

Status Http2Connection::OnPingFrame(const PingFrame& frame) {
  if (frame.streamId != 0) return Refuse("PROTOCOL_ERROR: Receive Ping Frame with StreamIdentifier is not 0.");
  if (frame.Has(Http2Frame::kAck)) return kOk;
  PingFrame reply;
  reply.flags = Http2Frame::kAck;
  reply.opaqueData = frame.opaqueData;
  return QueueReply(reply);
}

// It deliberately fails no request that the server has kept: the close that follows does, if the answer is
// incomplete by then. One above the last stream identifier was not processed, and never will be (RFC 9113, 6.8).
Status Http2Connection::OnGoAwayFrame(const GoAwayFrame& frame) {
  if (frame.streamId != 0) return Refuse("PROTOCOL_ERROR: Receive GoAway Frame with StreamIdentifier is not 0.");
  link.goingAway = true;
  if (link.stream.state != StreamState::kIdle && frame.lastStreamId < link.stream.id) {
    constexpr std::string_view kText = "HTTP/2 GOAWAY: the server did not process the request.";
    if (frame.errorCode == Http2Frame::kNoError) return errors.SetError(kHttp2RequestRefused, kText);
    return errors.SetError(kHttp2RequestRefused, {kText, ' ', Http2Frame::ErrorCodeText(frame.errorCode),
                                                  " Error code ", Http2Frame::ErrorCodeName(frame.errorCode), '.'});
  }
  if (frame.lastStreamId != link.stream.id || frame.errorCode == Http2Frame::kNoError) return kOk;
  const std::string_view detail =
      frame.debugData.empty() ? Http2Frame::ErrorCodeText(frame.errorCode) : AsText(frame.debugData);
  owner.LogHttp2(
      kSummary,
      {"HTTP/2 GOAWAY frame received. (Error: ", Http2Frame::ErrorCodeName(frame.errorCode), '-', detail, ')'}, "Info");
  return kOk;
}

/// A window beyond the largest ends the stream or the connection that it belongs to (RFC 7540, 6.9.1).
Status Http2Connection::OnWindowUpdateFrame(const WindowUpdateFrame& frame) {
  if (frame.increment == 0) return Refuse("PROTOCOL_ERROR: Receive WindowUpdata Frame with WindowIncrement is 0.");
  if (frame.streamId == 0) {
    link.sendWindow += frame.increment;
    if (link.sendWindow > kLargestWindow) {
      return EndConnection(kHttp2FlowControlError,
                           {"FLOW_CONTROL_ERROR: Receive WindowUpdate Frame that takes the connection's window beyond ",
                            kLargestWindow, '.'});
    }
  }
  if (link.stream.Owns(frame.streamId)) {
    link.stream.sendWindow += frame.increment;
    if (link.stream.sendWindow > kLargestWindow) {
      return ResetStream(kHttp2FlowControlError,
                         {"FLOW_CONTROL_ERROR: Receive WindowUpdate Frame that takes the stream's window beyond ",
                          kLargestWindow, '.'});
    }
  }
  return kOk;
}

}  // namespace tamble
