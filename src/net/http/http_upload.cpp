// Sending a request's body.

#include <cmath>

#include "net/http/http.h"

namespace tamble {
namespace {

/// A send that never has to wait runs no wait cycle, so an early answer is looked for after this many bytes.
constexpr int64_t kBytesBetweenPolls = 65536;

/// Only the end of the request means 100.
constexpr int32_t kHighestUploadPercent = 99;

}  // namespace

bool HTTP::HasRequestBody(HttpAction action) {
  return action == HttpAction::kPost || action == HttpAction::kPut || action == HttpAction::kPatch;
}

Status HTTP::PrepareRequestBody() {
  if (!HasRequestBody(run.action)) return kOk;
  exchange.bodyHeldBack = HasBodySource() && HoldsBodyBack();
  if (recordRequest) TransferredRequest.Clear();
  return exchange.bodyHeldBack ? kOk : body.Open(CloseStreamAfterTransfer);
}

Status HTTP::SendRequestBody() {
  const bool sends = HasRequestBody(run.action) && !exchange.bodyHeldBack &&
                     (HasBodySource() || UseChunkedEncoding || CompressHTTPRequest);
  if (!sends && !AlwaysFireStartTransfer) return kOk;
  if (sends) LogAtLevel(kSteps, {"Preparing PostData"});
  Raise(&HttpEventSink::OnStartTransfer, TransferDirection::kRequest);
  if (sends) {
    LogAtLevel(kSteps, {"Sending Body"});
    exchange.busySending = true;
    const Status status = SendBodyParts();
    exchange.busySending = false;
    TRY(status);
  }
  Raise(&HttpEventSink::OnEndTransfer, TransferDirection::kRequest);
  return kOk;
}

Status HTTP::SendBodyParts() {
  for (RequestBody::Part part;;) {
    TRY(CheckInterrupt());
    TRY(body.Next(part));
    if (part.bytes.empty()) break;
    TRY(SendBodyPart(part));
  }
  return UseChunkedEncoding && !SpeaksHttp2() ? SendBuffer(AsBytes("0\r\n\r\n"), false, false) : kOk;
}

Status HTTP::SendBodyPart(const RequestBody::Part& part) {
  const auto length = static_cast<int64_t>(part.bytes.size());
  if (part.isWhole && DebugTrace) RaiseUploadTransfer(length, part.bytes);
  TRY(SpeaksHttp2() ? UploadHttp2Data(part, body.IsUsedUp())
                    : SendInPieces(part.bytes, part.sendSize, UseChunkedEncoding));
  exchange.sentBeforePart += length;
  if (part.isWhole || recordRequest) LogAtLevel(kData, {part.bytes}, "RequestBody");
  return recordRequest ? TransferredRequest.Append(part.bytes) : kOk;
}

Status HTTP::OnBodyProgress(int64_t count) {
  RaiseUploadTransfer(count, {});
  if (count - exchange.sentAtLastPoll >= kBytesBetweenPolls) {
    exchange.sentAtLastPoll = count;
    if (!ProcessEvents(0)) return kWaitFailed;
  }
  return CheckUploadWanted();
}

Status HTTP::CheckUploadWanted() {
  TRY(CheckInterrupt());
  return exchange.uploadRefused ? kHttpProtocolError : exchange.failure;
}

void HTTP::RaiseUploadTransfer(int64_t count, ByteView text) {
  const double onePercent = static_cast<double>(std::max(body.Length(), count)) / 100 + 1;
  const auto percent = static_cast<int32_t>(std::lround(static_cast<double>(count) / onePercent));
  RaiseTransfer(TransferDirection::kRequest, count, std::min(percent, kHighestUploadPercent), text);
}

Status HTTP::SendChunkHeader(size_t length) {
  ByteBuffer20 line;
  TRY(line.Format("%x\r\n", static_cast<unsigned>(length)));
  return SendBuffer(line, false, false);
}

Status HTTP::SendChunkTrailer() { return SendBuffer(AsBytes("\r\n"), false, false); }

}  // namespace tamble
