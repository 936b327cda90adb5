#include "plugin/classic_file.h"

#include <utility>

#include "framework/file_handle.h"

namespace tamble {

ClassicFile::ClassicFile(const char* name, Mode mode)
    : file(mode == Mode::kCreate ? _lcreat(name, 0) : _lopen(name, mode == Mode::kRead ? OF_READ : OF_READWRITE)) {
  if (IsOpen() && GetFileType(Handle()) != FILE_TYPE_DISK) _lclose(std::exchange(file, HFILE_ERROR));
}

ClassicFile::~ClassicFile() {
  if (IsOpen()) _lclose(file);
}

bool ClassicFile::IsSameFileAs(const char* name) const {
  const ClassicFile other(name, Mode::kRead);
  BY_HANDLE_FILE_INFORMATION ours;
  BY_HANDLE_FILE_INFORMATION theirs;
  return other.IsOpen() && GetFileInformationByHandle(Handle(), &ours) &&
         GetFileInformationByHandle(other.Handle(), &theirs) &&
         ours.dwVolumeSerialNumber == theirs.dwVolumeSerialNumber && ours.nFileIndexHigh == theirs.nFileIndexHigh &&
         ours.nFileIndexLow == theirs.nFileIndexLow;
}

Status ClassicFile::Read(size_t count, ByteBufferBase& out) {
  const size_t start = out.Length();
  MutableByteView room;
  TRY(out.Extend(count, room));
  const UINT read = _lread(file, room.data(), count);
  const bool failed = read == static_cast<UINT>(HFILE_ERROR);
  out.Truncate(failed ? start : start + read);
  return failed ? kReadFailed : kOk;
}

Status ClassicFile::Write(ByteView bytes) {
  if (bytes.empty()) return kOk;  // Given no bytes, _lwrite would cut the file off at this position.
  return _lwrite(file, AsText(bytes).data(), bytes.size()) == bytes.size() ? kOk : kWriteFailed;
}

// _llseek reaches only 2 GB.

Status ClassicFile::SeekTo(uint64_t offset) {
  const LARGE_INTEGER distance{.QuadPart = static_cast<LONGLONG>(offset)};
  return SetFilePointerEx(Handle(), distance, nullptr, FILE_BEGIN) ? kOk : kSeekFailed;
}

Status ClassicFile::SeekToEnd(uint64_t& size) {
  LARGE_INTEGER position;
  if (!SetFilePointerEx(Handle(), {}, &position, FILE_END)) return kSeekFailed;
  size = position.QuadPart;
  return kOk;
}

Status ClassicFile::CutAt(uint64_t offset) {
  TRY(SeekTo(offset));
  return SetEndOfFile(Handle()) ? kOk : kWriteFailed;
}

}  // namespace tamble
