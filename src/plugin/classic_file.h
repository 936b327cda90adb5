#pragma once

#include "framework/byte_buffer.h"
#include "framework/platform/windows.h"

namespace tamble {

/// A file behind Windows' classic calls, which take ANSI names and share the file with every other opener. Only a
/// file on a disk stays open: a name such as COM1, AUX or aux.txt opens a device, whose reads may wait for ever.
/// Failures have the codes of FileHandle.
class ClassicFile {
 public:
  enum class Mode { kRead, kReadWrite, kCreate };

  ClassicFile(const char* name, Mode mode);
  ClassicFile(const ClassicFile&) = delete;
  ClassicFile& operator=(const ClassicFile&) = delete;
  ~ClassicFile();

  bool IsOpen() const { return file != HFILE_ERROR; }
  /// Whether `name` leads to this very file, by whatever path or link.
  bool IsSameFileAs(const char* name) const;

  /// Appends up to `count` bytes to `out`; fewer means the end of the file.
  Status Read(size_t count, ByteBufferBase& out);
  /// Fails unless all the bytes were written.
  Status Write(ByteView bytes);

  Status SeekTo(uint64_t offset);
  Status SeekToEnd(uint64_t& size);
  /// Goes to `offset` and makes it the end of the file.
  Status CutAt(uint64_t offset);

 private:
  HANDLE Handle() const { return LongToHandle(file); }

  HFILE file;
};

}  // namespace tamble
