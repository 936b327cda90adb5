/*
 * Turns the bytes of an HTTP/2 frame into the fields that all types share, and back, and leaves
 * the payload to the derived type. Receiving takes two steps: Take cuts one whole frame off the
 * input and tells its type, and Read, on an object of that type, parses the same bytes again from
 * the header on. Read checks the length against a table of rules before the derived reader sees
 * the payload. Write puts down a header with a length of 0 and fills it in at the end. The other
 * tables give the texts for logs and refusals.
 */
#include "net/http2/http2_frame.h"

#include "framework/table_lookup.h"

namespace tamble {
namespace {

// The header's 9 bytes are the length with 3, the type with 1, the flags with 1 and the stream
// identifier with 4.
constexpr size_t kLengthWidth = 3;

// The misspellings in both tables are deliberate: those who read the logs search for them.

constexpr std::string_view kTypeNames[] = {
    "DataFrame",        "HeadersFrame", "PriorityFrame", "RstSteamFrame",     "SettingsFrame",
    "PushPromishFrame", "PingFrame",    "GoawayFrame",   "WindowUpdateFrame", "ContinuationFrame",
};

struct ErrorCodeInfo {
  uint32_t code;
  std::string_view name;
  std::string_view text;
};

constexpr ErrorCodeInfo kInternalErrorInfo = {0x2, "INTERNAL_ERROR",
                                              "The endpoint encountered an unexpected internal error."};

constexpr ErrorCodeInfo kErrorCodes[] = {
    {0x1, "PROTOCOL_ERROR", "Unspecified protocol error."},
    kInternalErrorInfo,
    {0x3, "FLOW_CONTROL_ERROR", "The endpoint detected flow-control protocol violation."},
    {0x4, "SETTINGS_TIMEOUT", "The endpoint did not received a timely response to a SETTINGS frame."},
    {0x5, "STREAM_CLOSED", "The endpoint received a frame after it was closed."},
    {0x6, "FRAME_SIZE_ERROR", "The endpoint received a frame with an invalid size."},
    {0x7, "REFUSED_STREAM", "The endpoint refues the stream."},
    {0x8, "CANCEL", "The stream was no longer needed."},
    {0x9, "COMPRESSION_ERROR", "The header compression context could not be maintained."},
    {0xa, "CONNECT_ERROR", "The connection in response to a CONNECT request was reset."},
    {0xb, "ENHANCE_YOUR_CALM", "The endpoint detected excessive load."},
    {0xc, "INADEQUATE_SECURITY", "The underlying transport does not meet minimum security requirements."},
    {0xd, "HTTP_1_1_REQUIRED", "The endpoint requires that HTTP/1.1 be used."},
};

// A code without a row, which means 0 or anything above 0xd, gets the entry of INTERNAL_ERROR. The
// result refers to a constant, so views of its texts stay valid.
const ErrorCodeInfo& InfoOf(uint32_t code) {
  const ErrorCodeInfo* info = FindRow(kErrorCodes, &ErrorCodeInfo::code, code);
  return info != nullptr ? *info : kInternalErrorInfo;
}

enum class LengthRule : uint8_t { kExactly, kAtLeast, kMultipleOf };

/// What the payload of a type must hold, with all of the flags given, so that no reader finds a field missing (RFC
/// 7540, 4.2 and 6). The first rule that fits a frame holds; a type without one takes any length.
struct PayloadRule {
  FrameType type;
  // The rule applies if the frame has at least these flags; with 0 it applies to every frame of
  // the type.
  uint8_t flags;
  LengthRule rule;
  uint32_t length;
  /// The refusal, if the usual one does not serve: this text, the length, the second, and the rule.
  std::string_view lead = {};
  std::string_view middle = {};
};

// The order matters, as rows with more flags must come before those with fewer. HEADERS with
// padding and priority needs 1 + 4 + 1 = 6 bytes, for pad length, dependency and weight; were the
// row for kPadded alone first, a single byte would pass.
constexpr PayloadRule kPayloadRules[] = {
    {FrameType::kData, Http2Frame::kPadded, LengthRule::kAtLeast, 1},
    {FrameType::kHeaders, Http2Frame::kPadded | Http2Frame::kPriority, LengthRule::kAtLeast, 6},
    {FrameType::kHeaders, Http2Frame::kPadded, LengthRule::kAtLeast, 1},
    {FrameType::kHeaders, Http2Frame::kPriority, LengthRule::kAtLeast, 5},
    {FrameType::kPriority, 0, LengthRule::kExactly, 5},
    {FrameType::kRstStream, 0, LengthRule::kExactly, 4},
    {FrameType::kSettings, Http2Frame::kAck, LengthRule::kExactly, 0,
     "FRAME_SIZE_ERROR: Receive Settings Frame with Ack Flags but payloadLen is ", " not "},
    {FrameType::kSettings, 0, LengthRule::kMultipleOf, 6},
    {FrameType::kPushPromise, Http2Frame::kPadded, LengthRule::kAtLeast, 5},
    {FrameType::kPushPromise, 0, LengthRule::kAtLeast, 4},
    {FrameType::kPing, 0, LengthRule::kExactly, 8, "FRAME_SIZE_ERROR: Receive Ping Frame with PadLen ",
     " differet from Ping Frame PadLen should be "},
    {FrameType::kGoAway, 0, LengthRule::kAtLeast, 8},
    {FrameType::kWindowUpdate, 0, LengthRule::kExactly, 4, "FRAME_SIZE_ERROR: Receive WindowUpdate Frame with PadLen ",
     " differet from PadLen should be "},
};

bool Fits(const PayloadRule& rule, uint32_t length) {
  switch (rule.rule) {
    case LengthRule::kExactly: return length == rule.length;
    case LengthRule::kAtLeast: return length >= rule.length;
    // The length of such a rule must not be 0, as it is the divisor.
    case LengthRule::kMultipleOf: return length % rule.length == 0;
  }
  return false;
}

std::string_view RuleText(LengthRule rule) {
  switch (rule) {
    case LengthRule::kExactly: return "";
    case LengthRule::kAtLeast: return "at least ";
    case LengthRule::kMultipleOf: return "a multiple of ";
  }
  return "";
}

}  // namespace

std::string_view Http2Frame::TypeName(FrameType type) {
  // The type may be any byte that the peer sent, so 10 and above fall outside the table. Its rows
  // follow the order of FrameType.
  const auto index = static_cast<size_t>(type);
  return index < std::size(kTypeNames) ? kTypeNames[index] : "UnKnownFrame";
}

ByteBuffer Http2Frame::ErrorCodeName(uint32_t code) {
  ByteBuffer name;
  name.AssignAll({Hex(code), " (", InfoOf(code).name, ')'}).Ignore();  // It fits without an allocation.
  return name;
}

std::string_view Http2Frame::ErrorCodeText(uint32_t code) { return InfoOf(code).text; }

Status Http2Frame::Take(ByteReader& in, uint32_t maxPayloadLength, FrameType& type, uint32_t& length, ByteView& bytes) {
  TRY(in.CheckRemaining(kHeaderLength));
  // A second reader looks at the header, so `in` stays at the start of the frame until ReadView
  // takes header and payload together. While bytes are missing, the next call begins with the same
  // header.
  ByteReader header(in.Rest());
  TRY(header.ReadUInt24(length));
  TRY(header.ReadUInt8(type));
  if (length > maxPayloadLength) return kHttp2FrameSizeError;
  return in.ReadView(kHeaderLength + length, bytes);
}

Status Http2Frame::Read(ByteView bytes, Component& errors) {
  ByteReader in(bytes);
  TRY(in.ReadUInt24(payloadLength));
  // The type is fixed by the object's constructor and is not compared with this byte; the caller
  // must have chosen the object by it.
  TRY(in.Skip(sizeof type));
  TRY(in.ReadUInt8(flags));
  TRY(ReadWithoutReservedBit(in, streamId));
  // Both too few and too many bytes are refused, so from here on payloadLength is the true size of
  // the payload.
  if (payloadLength != in.Remaining()) return kNotEnoughData;
  TRY(CheckPayloadLength(errors));
  ByteReader payload(in.Rest());
  return ReadPayload(payload, errors);
}

Status Http2Frame::CheckPayloadLength(Component& errors) const {
  for (const PayloadRule& rule : kPayloadRules) {
    // A row is passed over unless all of its flags are set. SETTINGS with 7 bytes and no kAck
    // skips the row for kAck and fails the next one, since 7 is not a multiple of 6.
    if (rule.type != type || (flags & rule.flags) != rule.flags) continue;
    if (Fits(rule, payloadLength)) return kOk;
    if (!rule.lead.empty()) {
      return errors.SetError(kHttp2FrameSizeError,
                             {rule.lead, payloadLength, rule.middle, RuleText(rule.rule), rule.length, '.'});
    }
    return errors.SetError(kHttp2FrameSizeError,
                           {"FRAME_SIZE_ERROR: Receive ", TypeName(type), " with payloadLen ", payloadLength,
                            ", which must be ", RuleText(rule.rule), rule.length, '.'});
  }
  return kOk;
}

Status Http2Frame::Write(ByteBufferBase& out) const {
  // `out` may already hold other frames. After a failure the part written so far stays in it, and
  // the caller has to cut it off, as Http2Connection::Queue does.
  const size_t start = out.Length();
  TRY(AppendNumber(kLengthWidth, 0, out));
  TRY(out.AppendByte(static_cast<uint8_t>(type)));
  TRY(out.AppendByte(padLength > 0 ? flags | kPadded : flags));
  TRY(AppendNumber(sizeof streamId, streamId, out));
  if (padLength > 0) TRY(out.AppendByte(padLength));
  TRY(WritePayload(out));
  TRY(out.AppendRepeated(padLength, 0));
  // The length counts the pad length and the padding but not the header: 5 bytes of data with a
  // padLength of 3 give 1 + 5 + 3 = 9. It must fit 3 bytes. The view is fetched only now, because
  // appending may have moved the buffer.
  StoreBE(out.Length() - start - kHeaderLength, out.MutableView().subspan(start, kLengthWidth));
  return kOk;
}

Status Http2Frame::ReadWithoutReservedBit(ByteReader& in, uint32_t& value) {
  TRY(in.ReadUInt32(value));
  value &= ~kReservedBit;
  return kOk;
}

Status Http2Frame::AppendNumber(size_t width, uint32_t value, ByteBufferBase& out) {
  MutableByteView added;
  TRY(out.Extend(width, added));
  StoreBE(value, added);
  return kOk;
}

bool Http2Frame::StripPadding(ByteReader& payload) {
  if (!Has(kPadded)) return true;
  // In a payload of 10 bytes, 9 remain after the pad length. A padLength of 3 leaves 6 of content,
  // 9 leaves none, and 10 is refused before the subtraction could wrap.
  if (payload.ReadUInt8(padLength).Failed() || padLength > payload.Remaining()) return false;
  payload = ByteReader(payload.Rest().first(payload.Remaining() - padLength));
  return true;
}

}  // namespace tamble
