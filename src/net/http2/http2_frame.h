#pragma once

#include "framework/byte_reader.h"
#include "framework/component.h"
#include "net/http2/http2_status.h"

namespace tamble {

enum class FrameType : uint8_t {
  kData,
  kHeaders,
  kPriority,
  kRstStream,
  kSettings,
  kPushPromise,
  kPing,
  kGoAway,
  kWindowUpdate,
  kContinuation,
};

/// What all frames share (RFC 7540, 4.1). A frame owns no bytes: its views point into what it was read from, or to
/// what the writer gave it.
class Http2Frame {
 public:
  static constexpr size_t kHeaderLength = 9;

  static constexpr uint8_t kEndStream = 0x01;
  static constexpr uint8_t kAck = 0x01;
  static constexpr uint8_t kEndHeaders = 0x04;
  static constexpr uint8_t kPadded = 0x08;
  static constexpr uint8_t kPriority = 0x20;

  // The error codes of RST_STREAM and GOAWAY that we act on or send.

  static constexpr uint32_t kNoError = 0;
  static constexpr uint32_t kProtocolError = 1;
  static constexpr uint32_t kInternalError = 2;
  static constexpr uint32_t kFrameSizeError = 6;
  static constexpr uint32_t kCancel = 8;
  static constexpr uint32_t kLastErrorCode = 0xd;

  /// The top bit of a stream identifier or a window increment, which a receiver ignores (RFC 7540, 4.1 and 6.9).
  static constexpr uint32_t kReservedBit = 0x80000000;
  /// No flow-control window may be larger (RFC 7540, 6.9.1).
  static constexpr uint32_t kLargestWindow = 0x7FFFFFFF;

  static std::string_view TypeName(FrameType type);
  static ByteBuffer ErrorCodeName(uint32_t code);
  static std::string_view ErrorCodeText(uint32_t code);

  /// Takes the bytes of the next frame, and tells its type and payload length; kNotEnoughData until all of them are
  /// there. A frame whose header announces more than `maxPayloadLength` is kHttp2FrameSizeError at once, and its
  /// payload is not waited for.
  static Status Take(ByteReader& in, uint32_t maxPayloadLength, FrameType& type, uint32_t& length, ByteView& bytes);

  /// `bytes` are one whole frame of this type. A payload whose length the type does not allow is kHttp2FrameSizeError
  /// before any of it is read. A refusal is set on `errors`.
  Status Read(ByteView bytes, Component& errors);
  /// Appends the frame.
  Status Write(ByteBufferBase& out) const;

  bool Has(uint8_t flag) const { return (flags & flag) != 0; }

  const FrameType type;
  uint8_t flags = 0;
  uint32_t streamId = 0;
  /// Set by Read only. It counts the padding.
  uint32_t payloadLength = 0;
  /// Only DATA, HEADERS and PUSH_PROMISE may have padding.
  uint8_t padLength = 0;

 protected:
  explicit Http2Frame(FrameType type) : type(type) {}
  ~Http2Frame() = default;

  static Status AppendNumber(size_t width, uint32_t value, ByteBufferBase& out);
  /// 32 bits, of which the top one is reserved.
  static Status ReadWithoutReservedBit(ByteReader& in, uint32_t& value);

  /// Narrows a payload to what lies between the pad length and the padding; false if that takes more than there is.
  bool StripPadding(ByteReader& payload);

 private:
  Status CheckPayloadLength(Component& errors) const;

  virtual Status ReadPayload(ByteReader& payload, Component& errors) = 0;
  /// All but the pad length and the padding.
  virtual Status WritePayload(ByteBufferBase& out) const = 0;
};

}  // namespace tamble
