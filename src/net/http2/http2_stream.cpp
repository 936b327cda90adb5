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

// HALFCLOSED_LOCAL deliberately stays, so that a finished request is cancelled like any other.
void Http2Stream::OnEndStreamReceived() {
  if (state == StreamState::kOpened) state = StreamState::kHalfClosedRemote;
  if (state == StreamState::kClosed) peerClosed = true;
}

void Http2Stream::OnResetReceived() {
  if (state == StreamState::kClosed) peerClosed = true;
  state = StreamState::kClosed;
}

}  // namespace tamble
