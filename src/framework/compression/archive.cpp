#include "framework/compression/archive.h"

#include "framework/file_handle.h"
#include "framework/path.h"
#include "framework/platform/system.h"
#include "framework/setting.h"
#include "framework/tokenizer.h"

namespace tamble {

void Archive::ResetSettings() {
  static_cast<ArchiveSettings&>(*this) = {};
  Encoding.AssignString("UTF-8").Ignore();  // Too short to need memory.
  aborted = false;
}

void Archive::Reset() {
  ResetErrorState();
  EndOperation();
  ResetSettings();
}

Status Archive::Config(const ConfigRequest& request, ByteBuffer& result) {
  static constexpr Setting<Archive> kSettings[] = {
      NumericFlag<&Archive::OverwriteReadOnlyFiles>("OverwriteReadOnlyFiles"),
      NumericFlag<&Archive::WriteToProgressEvent, &Archive::SetWriteToProgressEvent>("WriteToProgressEvent"),
      Text<&Archive::ExcludedAttributes>("ExcludedAttributes"),
      NumericFlag<&Archive::DeleteOnAbort>("DeleteOnAbort"),
      NumericFlag<&Archive::PreserveModifiedTime>("PreserveModifiedTime"),
      NumericFlag<&Archive::WriteToFile>("WriteToFile"),
      NumericFlag<&Archive::WriteToProperties, &Archive::SetWriteToProperties>("WriteToProperties"),
      Text<&Archive::FileHashAlgorithm, &Archive::SetFileHashAlgorithm>("fileHashAlgorithm"),
      NumericFlag<&Archive::CheckForFileLocks>("CheckForFileLocks"),
      Flag<&Archive::CloseStreamAfterCompress>("CloseStreamAfterCompress"),
      Flag<&Archive::CloseStreamAfterExtract>("CloseStreamAfterExtract"),
      Text<&Archive::Encoding>("Encoding"),
      Number<&Archive::FilenamesCaseSensitive>("FilenamesCaseSensitive"),
  };
  if (const auto* setting = FindSetting(kSettings, request)) return setting->apply(*this, request, result);
  return Component::Config(request, result);
}

Status Archive::CheckNotBusy() { return IsBusy() ? SetError(kArchiveBusy, "Component is busy.") : kOk; }

Status Archive::SetFileHashAlgorithm(std::string_view name) {
  TRY(CheckNotBusy());
  return FileHashAlgorithm.AssignString(name);
}

Status Archive::SetArchiveFile(std::string_view name) {
  TRY(CheckNotBusy());
  OnEndOperation();
  return ArchiveFile.AssignString(name);
}

Status Archive::SetWriteToProgressEvent(bool on) {
  TRY(CheckNotBusy());
  WriteToProgressEvent = on;
  return kOk;
}

Status Archive::SetWriteToProperties(bool on) {
  TRY(CheckNotBusy());
  WriteToProperties = on;
  return kOk;
}

Status Archive::SetBaseDirectory(std::string_view path) {
  TRY(NormalizePathSeparators(path, BaseDirectory));
  return BaseDirectory.IsEmpty() || PathEndsWithSlash(BaseDirectory.Text()) ? kOk : BaseDirectory.AppendByte('\\');
}

void Archive::EndOperation() {
  if (state != State::kIdle) OnEndOperation();
  state = State::kIdle;
}

bool Archive::PumpMessages() { return PumpOneMessage(); }

Status Archive::RaiseError(TextPieces text, Status code, int32_t index, std::string_view name) {
  ByteBuffer message;
  TRY(message.AssignAll(text));
  bool goOn = ContinueOnError;
  OnError(message.Text(), code, index, name, goOn);
  return goOn ? kOk : SetError(code, message.Text());
}

bool Archive::IsReadOnlyFile(std::string_view name) const {
  return (GetFileAttributeFlags(name, CodePage) & kAttributeReadOnly) != 0;
}

Status Archive::CheckOutput(bool& produce) {
  TRY(CheckNotBusy());
  EndOperation();
  produce = aborted = false;
  if (ArchiveFile.IsEmpty()) {
    produce = Streaming || WriteToProgressEvent || WriteToProperties;
    return produce ? kOk : SetError(kNoOutput, "No output would be produced. Specify an archive or enable streaming.");
  }
  // The directories come before the attempt to write, which could not succeed without them. A check that fails
  // takes away those that it made.
  TRY(PrepareOutputFile(ArchiveFile, 0, produce, true));
  if (!produce) return kOk;
  PackedStringList made;
  Status status = CreateParentDirectories(ArchiveFile.Text(), &made);
  if (status.Ok()) status = TestWriting(ArchiveFile.Text(), 0, produce);
  if (status.Failed()) {
    produce = false;
    for (size_t i = made.Count(); i-- > 0;) RemoveEmptyDirectory(made.At(i), CodePage);
  }
  return status;
}

Status Archive::PrepareOutputFile(ByteBuffer& name, int32_t index, bool& writable, bool checkOnly) {
  writable = true;
  if (PathExists(name.Text(), CodePage)) {
    ByteBuffer original;
    TRY(original.Assign(name));
    writable = Overwrite;
    OnOverwrite(name, writable);
    writable |= !name.Equals(original);
  }
  if (writable && IsReadOnlyFile(name.Text())) {
    writable = OverwriteReadOnlyFiles;
    if (!writable) return RaiseError({"File ", name, " exists and is readonly."}, kCannotWriteFile, index, name.Text());
    ClearReadOnlyAttribute(name.Text(), CodePage);
  }
  return writable && !checkOnly ? TestWriting(name.Text(), index, writable) : kOk;
}

Status Archive::TestWriting(std::string_view name, int32_t index, bool& writable) {
  writable = FileHandle().OpenAppend(FileName::Wide(name, CodePage)).Ok();
  return writable ? kOk : RaiseError({"Unable to write file: ", name}, kCannotWriteFile, index, name);
}

Status Archive::CreateParentDirectories(std::string_view path, PackedStringList* made) {
  const std::string_view directories = path.substr(0, path.find_last_of(kPathSeparators) + 1);
  const size_t leadingSeparators = directories.size() - TrimmedFront(directories, kPathSeparators).size();
  ByteBuffer rebuilt;
  TRY(rebuilt.AppendRepeated(std::min<size_t>(leadingSeparators, 2), '\\'));
  for (Tokenizer pieces(directories, kPathSeparators); const auto piece = pieces.Next();) {
    TRY(rebuilt.AppendString(*piece));
    const bool isNew = made != nullptr && !PathExists(rebuilt.Text(), CodePage);
    if (CreateDirectoryPath(rebuilt.Text(), CodePage).Failed()) {
      return SetError(kCannotCreateDirectory, {"Could not create directory \"", rebuilt, "\"."});
    }
    if (isNew) TRY(made->AppendString(rebuilt.Text()));
    TRY(rebuilt.AppendByte('\\'));
  }
  return kOk;
}

}  // namespace tamble
