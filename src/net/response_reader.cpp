#include "net/response_reader.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "net/http_status.h"

namespace tamble {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

ByteView TakeFront(ByteView& input, size_t count) {
  const ByteView front = input.first(count);
  input = input.subspan(count);
  return front;
}

Status SetMalformedChunkError(Component& errors) {
  return errors.SetError(kHttpChunkedEncodingError, "Malformed encoding found in chunked-encoding.");
}

}  // namespace

Status SetIncompleteChunksError(Component& errors) {
  return errors.SetError(kHttpChunkedEncodingError,
                         "Connection was closed before all chunked data was received. Chunked data is incomplete.");
}

Status SetUndecodableError(Component& errors) {
  return errors.SetError(kHttpProtocolError, "HTTP protocol error. The response has a coding that cannot be decoded.");
}

int32_t ParseHexChunkSize(std::string_view line) {
  const auto digitsEnd = std::find_if_not(line.begin(), line.end(), IsHexDigit);
  const std::string_view extensions = TrimmedFront({digitsEnd, line.end()}, " \t");
  if (digitsEnd == line.begin() || (digitsEnd != line.end() && !extensions.starts_with(';'))) return -1;
  int32_t size = -1;
  std::from_chars(line.begin(), digitsEnd, size, 16);  // A size that does not fit leaves -1.
  return size;
}

Status SetInvalidLengthError(Component& errors) {
  return errors.SetError(kHttpProtocolError, "HTTP protocol error. The Content-Length of the response is invalid.");
}

Status SetFramingConflictError(Component& errors) {
  return errors.SetError(kHttpProtocolError,
                         "HTTP protocol error. The response is framed both by its Transfer-Encoding and by its "
                         "Content-Length.");
}

Status SetMalformedStatusLineError(Component& errors) {
  return errors.SetError(kHttpProtocolError, "HTTP protocol error. The status line of the response is malformed.");
}

Status SetMalformedStatusError(Component& errors) {
  return errors.SetError(kHttpProtocolError, "HTTP protocol error. The status of the response is malformed.");
}

Status SetNoResponseError(Component& errors) { return errors.SetError(kHttpNoResponse, "Connection closed."); }

Status SetIncompleteResponseError(Component& errors) {
  return errors.SetError(kHttpResponseIncomplete,
                         "Connection was closed before all data was received. Http response data is incomplete.");
}

// A bare CR would end the line for some readers, and a NUL cut it for others (RFC 9112, 2.2).
Status TakeStatusLine(std::string_view line, ResponseHead& head, Component& errors) {
  constexpr std::string_view kBreaks("\r\0", 2);
  const bool hasBreaks = line.find_first_of(kBreaks) != kNotFound;
  if (!hasBreaks) TRY(head.SetStatusLine(line));
  if (!hasBreaks && head.StatusCode != 0) return kOk;
  head.ClearResponseHead();
  return hasBreaks ? SetMalformedStatusLineError(errors) : SetMalformedStatusError(errors);
}

void ResponseReader::Start(std::string_view requestMethod) {
  method = requestMethod;
  state = State::kStatusLine;
  line.Clear();
  linesLength = 0;
  head.ClearResponseHead();
}

Status ResponseReader::Read(ByteView& input) {
  while (!input.empty() && !IsComplete()) {
    if (state == State::kStatusLine && !MayBeStatusLine(input)) {
      // An answer without a status line is deliberately taken whole as a body.
      state = State::kBodyUntilClose;
      if (!line.IsEmpty()) TRY(listener.OnBody(std::exchange(line, {}).View()));
    }
    switch (state) {
      case State::kSizedBody: TRY(ReadCountedBytes(input, State::kComplete)); break;
      case State::kChunkData: TRY(ReadCountedBytes(input, State::kChunkEnd)); break;
      case State::kChunkEnd: TRY(ReadChunkEnd(input)); break;
      case State::kBodyUntilClose: TRY(listener.OnBody(std::exchange(input, {}))); break;
      default: TRY(ReadLine(input)); break;
    }
  }
  return kOk;
}

bool ResponseReader::MayBeStatusLine(ByteView input) const {
  constexpr std::string_view kVersion = "HTTP/";
  const std::string_view held = line.Text();
  if (held.size() >= kVersion.size()) return true;
  const std::string_view rest = AsText(input).substr(0, kVersion.size() - held.size());
  return kVersion.starts_with(held) && kVersion.substr(held.size()).starts_with(rest);
}

Status ResponseReader::CheckEndOfInput() const {
  if (head.StatusLine.IsEmpty()) return SetNoResponseError(errors);
  if (state == State::kComplete || state == State::kBodyUntilClose) return kOk;
  if (state == State::kHeader || state == State::kSizedBody) return SetIncompleteResponseError(errors);
  return SetIncompleteChunksError(errors);
}

Status ResponseReader::ReadLine(ByteView& input) {
  const size_t end = AsText(input).find('\n');
  const ByteView piece = TakeFront(input, end == kNotFound ? input.size() : end + 1);
  linesLength += piece.size();
  if (linesLength > kMaxHeadLength) return SetOverlongError();
  TRY(line.Append(piece));
  if (end == kNotFound) return kOk;
  ByteBuffer whole = std::exchange(line, {});
  const MutableByteView text =
      whole.MutableView().first(whole.Length() - (whole.EndsWith(kLineEnd) ? kLineEnd.size() : 1));
  if (state == State::kHeader) BlankOutBreaks(text);
  return OnLine(AsText(text));
}

Status ResponseReader::ReadCountedBytes(ByteView& input, State next) {
  const auto count = static_cast<size_t>(std::min<uint64_t>(bytesLeft, input.size()));
  bytesLeft -= static_cast<int64_t>(count);
  if (bytesLeft == 0) state = next;
  return listener.OnBody(TakeFront(input, count));
}

Status ResponseReader::ReadChunkEnd(ByteView& input) {
  TRY(line.Append(TakeFront(input, 1)));
  if (!kLineEnd.starts_with(line.Text())) return SetMalformedChunkError(errors);
  if (line.Equals(kLineEnd)) {
    line.Clear();
    state = State::kChunkSize;
  }
  return kOk;
}

Status ResponseReader::SetOverlongError() const {
  if (state == State::kChunkSize || state == State::kTrailer) return SetMalformedChunkError(errors);
  return errors.SetError(kHttpProtocolError, "HTTP protocol error. The response headers are too large.");
}

Status ResponseReader::OnLine(std::string_view text) {
  switch (state) {
    case State::kStatusLine: return OnStatusLine(text);
    case State::kInterimHeader: return OnInterimHeader(text);
    case State::kHeader: return text.empty() ? OnHeadEnd() : OnHeader(text);
    case State::kChunkSize: return OnChunkSize(text);
    default:
      if (text.empty()) state = State::kComplete;
      return kOk;
  }
}

Status ResponseReader::OnStatusLine(std::string_view text) {
  TRY(TakeStatusLine(text, head, errors));
  if (head.IsInterim()) {
    head.ClearResponseHead();
    state = State::kInterimHeader;
    return kOk;
  }
  state = State::kHeader;
  return listener.OnStatusLine();
}

Status ResponseReader::OnInterimHeader(std::string_view text) {
  if (text.starts_with("HTTP/")) return OnStatusLine(text);
  if (text.empty()) state = State::kStatusLine;
  return kOk;
}

Status ResponseReader::OnHeader(std::string_view text) {
  const SplitText field = SplitHeaderLine(text);
  TRY(head.TransferredHeaders.AppendAll({text, kLineEnd}));
  TRY(head.AddField(field.before, field.after));
  return listener.OnHeaderLine(text, field.before, field.after);
}

Status ResponseReader::OnHeadEnd() {
  linesLength = 0;
  bytesLeft = head.contentLength;
  if (!head.HasBody(method) || bytesLeft == 0) {
    state = State::kComplete;
  } else if (!head.HasDecodableFraming()) {
    return SetUndecodableError(errors);
  } else if (head.HasLengthBesideCodings()) {
    return SetFramingConflictError(errors);
  } else if (head.isChunked) {
    state = State::kChunkSize;
  } else if (head.HasInvalidLength()) {
    return SetInvalidLengthError(errors);
  } else {
    state = bytesLeft > 0 ? State::kSizedBody : State::kBodyUntilClose;
  }
  return listener.OnHeadEnd();
}

Status ResponseReader::OnChunkSize(std::string_view text) {
  linesLength = 0;
  bytesLeft = ParseHexChunkSize(text);
  if (bytesLeft < 0) {
    return errors.SetError(kHttpChunkedEncodingError, "Illegal or missing hexadecimal sequence in chunked-encoding.");
  }
  state = bytesLeft == 0 ? State::kTrailer : State::kChunkData;
  return kOk;
}

}  // namespace tamble
