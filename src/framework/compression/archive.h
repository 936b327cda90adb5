#pragma once

#include "framework/component.h"
#include "framework/compression/compression_status.h"
#include "framework/packed_string_list.h"

namespace tamble {

/// The settings of Archive, with the values that a reset gives them.
struct ArchiveSettings {
  int32_t CompressionLevel = 4;
  /// Where the decisions of OnOverwrite() and OnError() start.
  bool Overwrite = true;
  bool ContinueOnError = false;
  bool OverwriteReadOnlyFiles = false;
  bool WriteToFile = true;
  bool WriteToProgressEvent = false;
  bool WriteToProperties = false;
  /// The output goes to a caller's stream.
  bool Streaming = false;
  bool DeleteOnAbort = true;
  bool PreserveModifiedTime = true;
  bool CheckForFileLocks = false;
  bool CloseStreamAfterCompress = true;
  bool CloseStreamAfterExtract = true;
  int32_t FilenamesCaseSensitive = 2;
  ByteBuffer ArchiveFile;
  ByteBuffer BaseDirectory;
  ByteBuffer ExcludedAttributes;
  ByteBuffer FileHashAlgorithm;
  ByteBuffer Encoding;
};

/// The base of the compression components: their settings, their busy state and the checks on an output file.
class Archive : public Component, public ArchiveSettings {
 public:
  Archive() { ResetSettings(); }

  Status Config(const ConfigRequest& request, ByteBuffer& result) override;
  void Reset();

  // These are refused while an operation runs.

  virtual Status SetFileHashAlgorithm(std::string_view name);
  virtual Status SetArchiveFile(std::string_view name);
  Status SetWriteToProgressEvent(bool on);
  Status SetWriteToProperties(bool on);

  /// Stored with backslashes, and with one at the end.
  Status SetBaseDirectory(std::string_view path);

  bool IsBusy() const { return state == State::kCompressing || state == State::kExtracting; }
  Status CheckNotBusy();
  virtual void Abort() { aborted = true; }
  bool IsAborted() const { return aborted; }
  /// Dispatches one window message; false when the thread is asked to quit or to close.
  virtual bool PumpMessages();

  /// Makes sure that output has somewhere to go. `produce` stays false when an existing file is to be kept.
  virtual Status CheckOutput(bool& produce);
  /// Decides whether the file may be written and, unless `checkOnly`, tries. OnOverwrite() may change the name.
  virtual Status PrepareOutputFile(ByteBuffer& name, int32_t index, bool& writable, bool checkOnly);
  /// Creates every directory of the path. Its last piece is a file unless a separator follows it. `made`, if given,
  /// gets those that were not there before, from the top down.
  Status CreateParentDirectories(std::string_view path, PackedStringList* made = nullptr);

 protected:
  enum class State { kIdle, kOpen, kCompressing, kExtracting };

  void EndOperation();
  /// Lets OnError() decide whether to go on; if not, the text becomes the component's and the code is returned.
  Status RaiseError(TextPieces text, Status code, int32_t index, std::string_view name);

  virtual void OnEndOperation() {}
  virtual void OnError(std::string_view /*text*/, Status /*code*/, int32_t /*index*/, std::string_view /*name*/,
                       bool& /*goOn*/) {}
  virtual void OnOverwrite(ByteBuffer& /*name*/, bool& /*overwrite*/) {}

  State state = State::kIdle;

 private:
  void ResetSettings();
  bool IsReadOnlyFile(std::string_view name) const;
  Status TestWriting(std::string_view name, int32_t index, bool& writable);

  bool aborted = false;
};

}  // namespace tamble
