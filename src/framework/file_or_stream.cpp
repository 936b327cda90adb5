#include "framework/file_or_stream.h"

namespace tamble {

void FileOrStream::Close() {
  if (file != nullptr) {
    std::exchange(file, nullptr)->Close();
  } else if (ExternalStream* closing = std::exchange(stream, nullptr); closing != nullptr && ownsStream) {
    closing->Close();
  }
}

int64_t FileOrStream::GetSize() const {
  if (file != nullptr) return file->GetSize();
  return stream != nullptr ? stream->Size() : 0;
}

Status FileOrStream::WriteAll(ByteView bytes) {
  if (file != nullptr) return file->Write(bytes);
  if (stream == nullptr) return kFileNotOpen;
  while (!bytes.empty()) {
    const int32_t count = stream->Write(bytes);
    if (count <= 0 || static_cast<size_t>(count) > bytes.size()) return kWriteFailed;
    bytes = bytes.subspan(count);
  }
  return kOk;
}

Status FileOrStream::Read(MutableByteView buffer, size_t& count) {
  if (file != nullptr) return file->Read(buffer, count);
  count = 0;
  if (stream == nullptr) return kFileNotOpen;
  const int32_t result = stream->Read(buffer);
  if (result < 0 || static_cast<size_t>(result) > buffer.size()) return kReadFailed;
  count = result;
  return kOk;
}

Status FileOrStream::ReadExact(MutableByteView buffer) {
  if (file != nullptr) return file->ReadExact(buffer);
  for (size_t count = 0; !buffer.empty(); buffer = buffer.subspan(count)) {
    if (Read(buffer, count).Failed() || count == 0) {
      Close();
      return kShortRead;
    }
  }
  return kOk;
}

}  // namespace tamble
