#pragma once

#include "framework/component.h"
#include "net/http/http_settings.h"

namespace tamble {

/// The body of one request, handed out in parts. A file or stream passes through one small buffer, unless the whole
/// body must be made first to know its length. Failures are set on the component that it is given.
class RequestBody {
 public:
  struct Part {
    /// Empty at the end of the body; valid until the next part is taken.
    ByteView bytes;
    /// The setting that it comes from: "PostData", "UploadStream" or "AttachedFile".
    std::string_view source;
    /// It is the whole of `PostData`, or of a body that was made in memory.
    bool isWhole = false;
    /// The most that one chunk of it holds.
    size_t sendSize = 0;
  };

  RequestBody(const HttpBodySettings& settings, Component& errors) : settings(settings), errors(errors) {}

  /// `closeStream` has Close() close a stream that was read.
  Status Open(bool closeStream);
  /// Leaves out a stream without a size only when the body is chunked.
  int64_t Length() const { return length; }
  Status Next(Part& part);
  /// Whether the last part is known to have been taken.
  bool IsUsedUp() const { return inMemory.empty() && sourceLeft == 0; }
  void Close();

  /// A stream cannot be read again, so such a body cannot be sent again. Closing does not change this.
  bool HasReadStream() const { return hasReadStream; }
  /// For a new action, for which the caller may have supplied a fresh stream.
  void ForgetStream() { hasReadStream = false; }

 private:
  static constexpr int64_t kUntilItEnds = -1;

  Status OpenSource();
  Status ReadSource(Part& part);
  Status Gather();
  Status Compress();
  void ServeGathered();

  const HttpBodySettings& settings;
  Component& errors;

  ByteView inMemory;
  ByteBuffer gathered;
  ByteBuffer readBuffer;
  FileHandle file;
  FileOrStream source;
  int64_t sourceLeft = 0;
  int64_t length = 0;
  bool closesStream = false;
  bool hasReadStream = false;
};

}  // namespace tamble
