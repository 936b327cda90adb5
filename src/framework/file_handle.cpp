#include "framework/file_handle.h"

namespace tamble {

using file_system::Access;

void FileHandle::Close() {
  if (IsOpen()) file_system::Close(std::exchange(handle, file_system::kNoHandle));
}

Status FileHandle::CloseWith(Status failure) {
  Close();
  return failure;
}

bool FileHandle::Open(const FileName& name, Access access, uint32_t flags) {
  Close();
  handle = file_system::Open(name, access, flags);
  return IsOpen();
}

Status FileHandle::MoveTo(int64_t distance, Origin origin) {
  return Seek(distance, origin) >= 0 ? kOk : CloseWith(kSeekFailed);
}

Status FileHandle::OpenRead(const FileName& name, int64_t offset) {
  const bool opened = Open(name, Access::kRead);
  if (offset != 0) return MoveTo(offset, Origin::kStart);
  return opened ? kOk : kCannotOpenForReading;
}

Status FileHandle::OpenWrite(const FileName& name, int64_t offset, bool truncate) {
  if (offset == 0 && truncate) return Create(name);
  return Open(name, Access::kUpdate) ? MoveTo(offset, Origin::kStart) : kCannotOpenForWriting;
}

Status FileHandle::Create(const FileName& name, uint32_t flags) {
  return Open(name, Access::kReplace, flags) ? kOk : kCannotOpenForWriting;
}

Status FileHandle::CreateNew(const FileName& name) {
  return Open(name, Access::kCreateNew) ? kOk : kCannotOpenForWriting;
}

Status FileHandle::OpenAppend(const FileName& name) {
  if (CreateNew(name).Ok()) return kOk;
  return Open(name, Access::kUpdate) ? MoveTo(0, Origin::kEnd) : kCannotOpenForWriting;
}

Status FileHandle::Write(ByteView bytes) {
  if (!IsOpen()) return kFileNotOpen;
  return bytes.empty() || file_system::Write(handle, bytes) == bytes.size() ? kOk : CloseWith(kWriteFailed);
}

Status FileHandle::Read(MutableByteView buffer, size_t& count) {
  count = 0;
  if (!IsOpen()) return kFileNotOpen;
  const std::optional<size_t> result = file_system::Read(handle, buffer);
  if (!result) return CloseWith(kReadFailed);
  count = *result;
  return kOk;
}

Status FileHandle::ReadExact(MutableByteView buffer) {
  size_t count = 0;
  TRY(Read(buffer, count));
  return count == buffer.size() ? kOk : CloseWith(kShortRead);
}

Status FileHandle::ReadWhole(ByteBufferBase& out) {
  const int64_t size = GetSize();
  if (size < 0) return kReadFailed;
  if (size > int64_t{kMaxSize}) return kOutOfMemory;
  TRY(out.Resize(static_cast<size_t>(size)));
  const Status status = ReadExact(out.MutableView());
  if (status.Failed()) out.Clear();
  return status;
}

Status ReadFileToBuffer(std::string_view name, ByteBufferBase& out) {
  FileHandle file;
  TRY(file.OpenRead(FileName::Utf8OrAnsi(name)));
  return file.ReadWhole(out);
}

Status WriteBufferToFile(std::string_view name, ByteView bytes) {
  FileHandle file;
  TRY(file.Create(FileName::Utf8OrAnsi(name)));
  return file.Write(bytes);
}

bool FileExists(std::string_view name) {
  const file_system::Handle handle = file_system::Open(FileName::Utf8OrAnsi(name), Access::kReadAlone, 0);
  if (handle == file_system::kNoHandle) return false;
  file_system::Close(handle);
  return true;
}

}  // namespace tamble
