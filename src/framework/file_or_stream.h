#pragma once

#include "framework/file_handle.h"

namespace tamble {

/// A source or sink of bulk data that the user of a component supplies.
class ExternalStream {
 public:
  virtual ~ExternalStream() = default;
  /// The number of bytes moved, 0 at the end, or a negative value on error.
  virtual int32_t Read(MutableByteView buffer) = 0;
  virtual int32_t Write(ByteView bytes) = 0;
  virtual void Close() = 0;
  virtual int64_t Size() = 0;
};

/// Bulk data in either a file or a caller's stream. It borrows both.
class FileOrStream {
 public:
  FileOrStream() = default;
  FileOrStream(const FileOrStream&) = delete;
  FileOrStream& operator=(const FileOrStream&) = delete;

  /// While a file is set, the stream is ignored.
  void SetFile(FileHandle* newFile) { file = newFile; }
  /// Close() closes only an owned stream.
  void SetStream(ExternalStream* newStream, bool owned) {
    stream = newStream;
    ownsStream = owned;
  }

  bool IsOpen() const { return file != nullptr ? file->IsOpen() : stream != nullptr; }
  /// Closes and forgets the file or, without one, the stream.
  void Close();
  /// 0 when neither is set.
  int64_t GetSize() const;

  Status WriteAll(ByteView bytes);
  /// One read of up to the buffer's size.
  Status Read(MutableByteView buffer, size_t& count);
  /// Closes when bytes are missing.
  Status ReadExact(MutableByteView buffer);

 private:
  FileHandle* file = nullptr;
  ExternalStream* stream = nullptr;
  bool ownsStream = false;
};

}  // namespace tamble
