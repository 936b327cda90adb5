/*
 * Gives each frame type a struct that fixes the type in its constructor and holds the payload in
 * public fields. To send, a caller fills in the fields and calls Write; to receive, it calls Read
 * and then looks at them. The views do not own their bytes, so the received buffer, or the
 * sender's data, must outlive the use of the frame.
 */
#pragma once

// The payloads of the frame types (RFC 7540, 6). A payload is read only once its length fits its type, and the reserved
// bit of an identifier or an increment is not kept.

#include <array>

#include "net/http2/http2_frame.h"

namespace tamble {

// The destructor of Http2Frame is protected and not virtual, so a frame is destroyed as its own
// type and not through the base.
struct DataFrame final : Http2Frame {
  DataFrame() : Http2Frame(FrameType::kData) {}
  Status ReadPayload(ByteReader& payload, Component& errors) override;
  Status WritePayload(ByteBufferBase& out) const override;

  // After Read this is without the padding. Flow control counts the padding too, so payloadLength
  // is the number to charge to a window.
  ByteView data;
};

struct HeadersFrame final : Http2Frame {
  HeadersFrame() : Http2Frame(FrameType::kHeaders) {}
  Status ReadPayload(ByteReader& payload, Component& errors) override;
  Status WritePayload(ByteBufferBase& out) const override;

  /// These two count only with the flag kPriority.
  uint32_t streamDependency = 0;
  uint8_t weight = 0;
  /// All of a header block, or its beginning.
  ByteView fragment;
};

struct PriorityFrame final : Http2Frame {
  PriorityFrame() : Http2Frame(FrameType::kPriority) {}
  Status ReadPayload(ByteReader& payload, Component& errors) override;
  Status WritePayload(ByteBufferBase& out) const override;

  // The top bit is the exclusive flag, which ReadPayload leaves in place.
  uint32_t streamDependency = 0;
  // The byte as it is on the wire, one less than the weight it means: 0 to 255 stand for 1 to 256.
  uint8_t weight = 0;
};

struct RstStreamFrame final : Http2Frame {
  RstStreamFrame() : Http2Frame(FrameType::kRstStream) {}
  Status ReadPayload(ByteReader& payload, Component& errors) override;
  Status WritePayload(ByteBufferBase& out) const override;

  uint32_t errorCode = kNoError;
};

struct SettingsFrame final : Http2Frame {
  SettingsFrame() : Http2Frame(FrameType::kSettings) {}
  Status ReadPayload(ByteReader& payload, Component& errors) override;
  Status WritePayload(ByteBufferBase& out) const override;

  /// The settings by their identifiers less one.
  enum Index {
    kHeaderTableSize,
    kEnablePush,
    kMaxConcurrentStreams,
    kInitialWindowSize,
    kMaxFrameSize,
    kMaxHeaderListSize,
    kCount
  };
  using Values = std::array<uint32_t, kCount>;
  // Marks a setting that is not written or, after Read, that the peer did not send.
  static constexpr uint32_t kAbsent = 0xFFFFFFFF;

  // Each slot needs its own kAbsent. One left out would start as 0, and WritePayload would send
  // that as a real value.
  Values values = {kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent};
};

struct PushPromiseFrame final : Http2Frame {
  PushPromiseFrame() : Http2Frame(FrameType::kPushPromise) {}
  Status ReadPayload(ByteReader& payload, Component& errors) override;
  Status WritePayload(ByteBufferBase& out) const override;

  uint32_t promisedStreamId = 0;
  ByteView fragment;
};

struct PingFrame final : Http2Frame {
  PingFrame() : Http2Frame(FrameType::kPing) {}
  Status ReadPayload(ByteReader& payload, Component& errors) override;
  Status WritePayload(ByteBufferBase& out) const override;

  // A view only: the 8 bytes must last until Write has copied them.
  ByteView opaqueData;
};

struct GoAwayFrame final : Http2Frame {
  GoAwayFrame() : Http2Frame(FrameType::kGoAway) {}
  Status ReadPayload(ByteReader& payload, Component& errors) override;
  Status WritePayload(ByteBufferBase& out) const override;

  // The highest stream that the sender of the frame may have acted on; requests above it were not
  // processed.
  uint32_t lastStreamId = 0;
  uint32_t errorCode = kNoError;
  ByteView debugData;
};

struct WindowUpdateFrame final : Http2Frame {
  WindowUpdateFrame() : Http2Frame(FrameType::kWindowUpdate) {}
  Status ReadPayload(ByteReader& payload, Component& errors) override;
  Status WritePayload(ByteBufferBase& out) const override;

  uint32_t increment = 0;
};

struct ContinuationFrame final : Http2Frame {
  ContinuationFrame() : Http2Frame(FrameType::kContinuation) {}
  Status ReadPayload(ByteReader& payload, Component& errors) override;
  Status WritePayload(ByteBufferBase& out) const override;

  // Carries on the block begun by the HEADERS or PUSH_PROMISE before it, and may be empty.
  ByteView fragment;
};

}  // namespace tamble
