#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tamble {

/// The states of RFC 7540, 5.1, but for the two that only a push leads to.
enum class StreamState : uint8_t { kIdle, kOpened, kHalfClosedRemote, kHalfClosedLocal, kClosed };

/// The stream of one request. It is idle before the request and after it.
struct Http2Stream {
  std::string_view StateName() const;

  /// Whether a frame with that identifier is meant for the present request.
  bool Owns(uint32_t streamId) const { return state != StreamState::kIdle && streamId == id; }
  /// Neither idle nor closed.
  bool IsOpen() const { return state != StreamState::kIdle && state != StreamState::kClosed; }
  bool MaySendData() const { return state == StreamState::kOpened || state == StreamState::kHalfClosedRemote; }
  bool MayReceiveData() const { return state == StreamState::kOpened || state == StreamState::kHalfClosedLocal; }
  bool MayReceiveHeaders() const { return state != StreamState::kHalfClosedRemote && !peerClosed; }

  void OnEndStreamSent();
  void OnEndStreamReceived();
  void OnResetReceived();

  uint32_t id = 0;
  StreamState state = StreamState::kIdle;
  /// The peer has ended a stream that was closed already, so nothing more can be in flight.
  bool peerClosed = false;
  /// The header block with the final status has come.
  bool answered = false;
  /// The answer has no content, whatever its content-length says: it is one to HEAD, or a 204 or a 304 (RFC 9110,
  /// 6.4.1).
  bool hasNoContent = false;

  int64_t sendWindow = 0;
  int64_t receiveWindow = 0;
  int64_t bodyBytesSent = 0;
  /// The sizes of all the fields received since it was opened: interim, final and trailing, and those for other
  /// streams.
  size_t listSize = 0;
  /// What the final head's content-length promises, or -1 without one, and what the data have brought so far.
  int64_t announcedLength = -1;
  int64_t dataReceived = 0;
};

}  // namespace tamble
