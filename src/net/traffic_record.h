#pragma once

#include "framework/byte_buffer.h"
#include "framework/file_handle.h"

namespace tamble {

enum class TrafficDirection { kSent, kReceived };

/// Writes a connection's traffic as an Expect script that plays the peer: it expects what was sent and sends what was
/// received. The replay needs every byte, so credentials are not masked.
class TrafficRecord {
 public:
  /// Records nothing, and holds nothing.
  void Reset();
  /// Starts the record of a new connection: empties the text, and creates or truncates the file if one is named.
  Status Open(uint32_t codePage);
  void Close() { file.Close(); }

  Status Add(TrafficDirection direction, ByteView bytes);

  /// Only "on", in any case, turns the recording to text on.
  void SetRecordToString(std::string_view value) { recordToString = EqualsIgnoreCase(value, "on"); }
  std::string_view RecordedText() const { return text.Text(); }

  ByteBuffer20 RecordToFile;

 private:
  bool recordToString = false;
  ByteBuffer text;
  FileHandle file;
};

}  // namespace tamble
