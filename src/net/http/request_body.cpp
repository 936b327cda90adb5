#include "net/http/request_body.h"

#include "framework/compression/stream_compressor.h"
#include "net/http_status.h"

namespace tamble {
namespace {

constexpr size_t kReadSize = 16384;

}  // namespace

Status RequestBody::Open(bool closeStream) {
  Close();
  closesStream = closeStream;
  inMemory = settings.PostData;
  TRY(OpenSource());
  length = static_cast<int64_t>(inMemory.size()) + std::max<int64_t>(sourceLeft, 0);
  if (settings.CompressHTTPRequest) return Compress();
  return sourceLeft == kUntilItEnds && !settings.UseChunkedEncoding ? Gather() : kOk;
}

Status RequestBody::OpenSource() {
  if (settings.UploadStream != nullptr) {
    source.SetStream(settings.UploadStream, closesStream);
    const int64_t size = source.GetSize();
    sourceLeft = size > 0 ? size : kUntilItEnds;
  } else if (!settings.AttachedFile.IsEmpty()) {
    if (file.OpenRead(settings.AttachedFile).Failed()) {
      return errors.SetError(kHttpCannotOpenFile, "Can't open AttachedFile.");
    }
    source.SetFile(&file);
    sourceLeft = file.GetSize();
    if (sourceLeft < 0) return errors.SetError(kHttpCannotOpenFile, "Can't open file for reading.");
  }
  return kOk;
}

void RequestBody::Close() {
  if (!hasReadStream) source.SetStream(nullptr, false);
  source.Close();
  inMemory = {};
  gathered.Clear();
  readBuffer.Clear();
  length = sourceLeft = 0;
}

Status RequestBody::Next(Part& part) {
  part = {.bytes = std::exchange(inMemory, {}), .source = "PostData", .isWhole = true, .sendSize = settings.SendSize()};
  if (!part.bytes.empty() || sourceLeft == 0) return kOk;
  const bool isStream = !file.IsOpen();
  hasReadStream |= isStream;
  part.source = isStream ? "UploadStream" : "AttachedFile";
  part.isWhole = false;
  const Status status = ReadSource(part);
  return status.Ok() ? kOk : errors.SetError(status, {"Error reading ", part.source, '.'});
}

Status RequestBody::ReadSource(Part& part) {
  size_t count = 0;
  if (sourceLeft == kUntilItEnds) {
    TRY(readBuffer.Resize(part.sendSize));
    TRY(source.Read(readBuffer.MutableView(), count));
    if (count == 0) sourceLeft = 0;
  } else {
    part.sendSize = kReadSize;
    count = static_cast<size_t>(std::min<int64_t>(sourceLeft, kReadSize));
    TRY(readBuffer.Resize(count));
    TRY(source.ReadExact(readBuffer.MutableView()));
    sourceLeft -= static_cast<int64_t>(count);
  }
  part.bytes = readBuffer.View().first(count);
  return kOk;
}

Status RequestBody::Gather() {
  Part part;
  do {
    TRY(Next(part));
    TRY(gathered.Append(part.bytes));
  } while (!part.bytes.empty());
  ServeGathered();
  return kOk;
}

Status RequestBody::Compress() {
  const auto compressor = MakeUnique<StreamCompressor>();
  if (!compressor) return kOutOfMemory;
  compressor->OutputFormat = StreamCompressor::Format::kGzip;
  Part part;
  do {
    TRY(Next(part));
    ByteView compressed;
    const Status status = compressor->CompressChunk(part.bytes, part.bytes.empty(), compressed);
    if (status.Failed()) return errors.SetError(status, compressor->ErrorText());
    TRY(gathered.Append(compressed));
  } while (!part.bytes.empty());
  ServeGathered();
  return kOk;
}

void RequestBody::ServeGathered() {
  inMemory = gathered;
  length = static_cast<int64_t>(gathered.Length());
}

}  // namespace tamble
