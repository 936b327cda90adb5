#include "net/http2/http2_stream.h"

namespace tamble {

std::string_view Http2Stream::StateName() const {
  switch (state) {
    case StreamState::kIdle: return "IDLE";
    case StreamState::kOpened: return "OPENED";
    case StreamState::kHalfClosedRemote: return "HALFCLOSED_REMOTE";
    case StreamState::kHalfClosedLocal: return "HALFCLOSED_LOCAL";
    case StreamState::kClosed: return "CLOSED";
  }
  return "UNKNOWN";
}

void Http2Stream::OnEndStreamSent() {
  state = state == StreamState::kOpened ? StreamState::kHalfClosedLocal : StreamState::kClosed;
}

// Once both sides have ended it, the stream is closed, and nothing but PRIORITY may be sent on it (RFC 9113, 5.1).
void Http2Stream::OnEndStreamReceived() {
  if (state == StreamState::kClosed) peerClosed = true;
  if (state == StreamState::kHalfClosedLocal) state = StreamState::kClosed;
  if (state == StreamState::kOpened) state = StreamState::kHalfClosedRemote;
}

void Http2Stream::OnResetReceived() {
  if (state == StreamState::kClosed) peerClosed = true;
  state = StreamState::kClosed;
}

}  // namespace tamble
