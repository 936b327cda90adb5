/*
 * Translates the payload of each frame type to and from the fields of its struct. The readers run
 * after Http2Frame::Read has checked the length; they take the fixed fields in wire order and keep
 * the rest as a view, without copying. The writers append the same fields in the same order, and
 * Http2Frame::Write adds the header and the padding around them.
 */
#include "net/http2/http2_frames.h"

namespace tamble {
namespace {

constexpr size_t kSettingIdWidth = 2;
constexpr size_t kWordWidth = 4;

}  // namespace

Status DataFrame::ReadPayload(ByteReader& payload, Component& errors) {
  if (!StripPadding(payload)) {
    // The difference can be negative, hence the signed type: a payload of 10 with a PadLength of
    // 12 gives 10 - 12 - 1 = -3.
    return errors.SetError(kHttp2ProtocolError, {"PROTOCOL_ERROR: Receive Data Frame with PadLength ", padLength,
                                                 " more than dataLen ", int64_t{payloadLength} - padLength - 1, '.'});
  }
  data = payload.ReadRest();
  return kOk;
}

Status DataFrame::WritePayload(ByteBufferBase& out) const { return out.Append(data); }

Status HeadersFrame::ReadPayload(ByteReader& payload, Component& errors) {
  // The pad length comes before the priority fields, so the padding is stripped first. The length
  // rule does not make the later reads needless to check: a payload of 8 with a padLength of 4
  // leaves 3 bytes, too few for the 5 of the priority.
  const bool fits = StripPadding(payload) &&
                    (!Has(kPriority) || (payload.ReadUInt32(streamDependency).Ok() && payload.ReadUInt8(weight).Ok()));
  if (!fits) {
    return errors.SetError(kHttp2ProtocolError,
                           "PROTOCOL_ERROR: Receive HeadersFrame have padLength more than dataLength");
  }
  fragment = payload.ReadRest();
  return kOk;
}

Status HeadersFrame::WritePayload(ByteBufferBase& out) const {
  if (Has(kPriority)) {
    TRY(AppendNumber(kWordWidth, streamDependency, out));
    TRY(out.AppendByte(weight));
  }
  return out.Append(fragment);
}

Status PriorityFrame::ReadPayload(ByteReader& payload, Component& /*errors*/) {
  TRY(payload.ReadUInt32(streamDependency));
  return payload.ReadUInt8(weight);
}

Status PriorityFrame::WritePayload(ByteBufferBase& out) const {
  TRY(AppendNumber(kWordWidth, streamDependency, out));
  return out.AppendByte(weight);
}

Status RstStreamFrame::ReadPayload(ByteReader& payload, Component& /*errors*/) { return payload.ReadUInt32(errorCode); }

Status RstStreamFrame::WritePayload(ByteBufferBase& out) const { return AppendNumber(kWordWidth, errorCode, out); }

// An identifier that we do not know is passed over (RFC 7540, 6.5.2).
Status SettingsFrame::ReadPayload(ByteReader& payload, Component& /*errors*/) {
  // Each setting takes 2 + 4 = 6 bytes, and the length is a multiple of 6, so the loop ends
  // exactly at the end.
  while (!payload.AtEnd()) {
    uint16_t id = 0;
    uint32_t value = 0;
    TRY(payload.ReadUInt16(id));
    TRY(payload.ReadUInt32(value));
    // Identifier 3 goes to values[2]. Identifier 0 has no slot, and if one comes twice, the later
    // value stays.
    if (id >= 1 && id <= kCount) values[id - 1] = value;
  }
  return kOk;
}

Status SettingsFrame::WritePayload(ByteBufferBase& out) const {
  for (uint32_t index = 0; index < kCount; ++index) {
    // With all values absent the payload is empty, which is what an acknowledgement needs.
    if (values[index] == kAbsent) continue;
    TRY(AppendNumber(kSettingIdWidth, index + 1, out));
    TRY(AppendNumber(kWordWidth, values[index], out));
  }
  return kOk;
}

Status PushPromiseFrame::ReadPayload(ByteReader& payload, Component& errors) {
  // Only padding can leave too little for the identifier, as with HEADERS.
  if (!StripPadding(payload) || ReadWithoutReservedBit(payload, promisedStreamId).Failed()) {
    return errors.SetError(kHttp2ProtocolError, "PROTOCOL_ERROR: Receive PushPromise Frame that is too short.");
  }
  fragment = payload.ReadRest();
  return kOk;
}

Status PushPromiseFrame::WritePayload(ByteBufferBase& out) const {
  TRY(AppendNumber(kWordWidth, promisedStreamId, out));
  return out.Append(fragment);
}

// The length rule lets only 8 bytes through. WritePayload does not check this, so a sender must
// supply exactly 8.
Status PingFrame::ReadPayload(ByteReader& payload, Component& /*errors*/) {
  opaqueData = payload.ReadRest();
  return kOk;
}

Status PingFrame::WritePayload(ByteBufferBase& out) const { return out.Append(opaqueData); }

Status GoAwayFrame::ReadPayload(ByteReader& payload, Component& /*errors*/) {
  TRY(ReadWithoutReservedBit(payload, lastStreamId));
  TRY(payload.ReadUInt32(errorCode));
  // This may be empty, as the rule asks only for the 8 bytes before it.
  debugData = payload.ReadRest();
  return kOk;
}

Status GoAwayFrame::WritePayload(ByteBufferBase& out) const {
  TRY(AppendNumber(kWordWidth, lastStreamId, out));
  TRY(AppendNumber(kWordWidth, errorCode, out));
  return out.Append(debugData);
}

// An increment of 0 is read like any other and not refused here.
Status WindowUpdateFrame::ReadPayload(ByteReader& payload, Component& /*errors*/) {
  return ReadWithoutReservedBit(payload, increment);
}

Status WindowUpdateFrame::WritePayload(ByteBufferBase& out) const { return AppendNumber(kWordWidth, increment, out); }

Status ContinuationFrame::ReadPayload(ByteReader& payload, Component& /*errors*/) {
  fragment = payload.ReadRest();
  return kOk;
}

Status ContinuationFrame::WritePayload(ByteBufferBase& out) const { return out.Append(fragment); }

}  // namespace tamble
