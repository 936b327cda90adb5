#pragma once

#include "framework/file_name.h"
#include "framework/platform/file_system.h"

namespace tamble {

/// Owns an open file. Every open closes the file before it, and so does a failed read or write.
class FileHandle {
 public:
  using Origin = file_system::Origin;

  FileHandle() = default;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() { Close(); }

  bool IsOpen() const { return handle != file_system::kNoHandle; }
  void Close();

  /// With an offset, any failure is kSeekFailed.
  Status OpenRead(const FileName& name, int64_t offset = 0);
  /// At offset 0 and with `truncate`, creates or empties the file; otherwise it must exist.
  Status OpenWrite(const FileName& name, int64_t offset = 0, bool truncate = true);
  /// Creates or empties the file, with the attribute and flag bits of CreateFile.
  Status Create(const FileName& name, uint32_t flags = 0);
  /// Fails when the file exists.
  Status CreateNew(const FileName& name);
  /// Creates the file, or goes to the end of the one that exists.
  Status OpenAppend(const FileName& name);

  Status OpenAppendA(std::string_view name) { return OpenAppend(FileName::Narrow(name)); }
  Status OpenReadPath(std::string_view name, int64_t offset, uint32_t codePage) {
    return OpenRead(FileName::InCodePage(name, codePage), offset);
  }
  Status OpenWritePath(std::string_view name, int64_t offset, uint32_t codePage, bool truncate) {
    return OpenWrite(FileName::InCodePage(name, codePage), offset, truncate);
  }

  /// Whether it is a file on a disk, not a device or a pipe.
  bool IsDiskFile() const { return IsOpen() && file_system::IsDiskFile(handle); }
  /// -1 on failure.
  int64_t GetSize() const { return IsOpen() ? file_system::Size(handle) : -1; }
  /// The new position, or -1.
  int64_t Seek(int64_t distance, Origin origin) { return IsOpen() ? file_system::Seek(handle, distance, origin) : -1; }

  /// Writes all the bytes or fails.
  Status Write(ByteView bytes);
  /// One read of up to the buffer's size; a count of 0 is the end of the file.
  Status Read(MutableByteView buffer, size_t& count);
  Status ReadExact(MutableByteView buffer);
  /// All of a file just opened for reading. `out` is empty after a failure.
  Status ReadWhole(ByteBufferBase& out);

 private:
  bool Open(const FileName& name, file_system::Access access, uint32_t flags = 0);
  Status MoveTo(int64_t distance, Origin origin);
  Status CloseWith(Status failure);

  file_system::Handle handle = file_system::kNoHandle;
};

// Whole files, named in UTF-8 or in the system's code page.

Status ReadFileToBuffer(std::string_view name, ByteBufferBase& out);
Status WriteBufferToFile(std::string_view name, ByteView bytes);
/// Whether the file can be opened for reading.
bool FileExists(std::string_view name);

}  // namespace tamble
