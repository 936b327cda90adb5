// Commands that replace text in files. The files may hold any bytes.

#include "framework/file_handle.h"
#include "framework/platform/system.h"
#include "plugin/classic_file.h"
#include "plugin/command.h"

namespace tamble {
namespace {

constexpr size_t kBlockSize = 8000;
constexpr size_t kMostGrowth = 1023;
constexpr size_t kOperationNameSize = 64;
constexpr size_t kOperationFileNameSize = 128;
constexpr std::string_view kMarker = "@";
constexpr const char* kNoOutput = "error opening output file";

const char* ResultText(Status status, const char* success) {
  if (status.Ok()) return success;
  return status == kWriteFailed ? "error writing to file" : "error reading from file";
}

/// Hands each block of the input to `take`, which may change it.
template <class Take>
Status ForEachBlock(ClassicFile& input, Take take) {
  for (bool more = true; more;) {
    PumpOneMessage();  // Keeps the installer's window responsive.
    ByteBuffer block;
    TRY(input.Read(kBlockSize, block));
    more = block.Length() == kBlockSize;
    TRY(take(block));
  }
  return kOk;
}

Status Replaced(ByteView content, std::string_view search, std::string_view replacement, ByteBuffer& result) {
  TRY(result.Assign(content));
  return result.ReplaceAllText(search, replacement);
}

/// For a file that is both input and output. Creating it empties it, so it is read whole first; and if the new content
/// does not fit, the old one, which did, is put back.
const char* RewriteReplacingMarkers(ClassicFile& input, const char* name, std::string_view replacement) {
  ByteBuffer original;
  ByteBuffer changed;
  Status status = ForEachBlock(input, [&](ByteView block) { return original.Append(block); });
  if (status.Ok()) status = Replaced(original, kMarker, replacement, changed);
  if (status.Failed()) return ResultText(status, "OK");

  ClassicFile output(name, ClassicFile::Mode::kCreate);
  if (!output.IsOpen()) return kNoOutput;
  status = output.Write(changed);
  if (status.Failed() && output.CutAt(0).Ok()) output.Write(original).Ignore();
  return ResultText(status, "OK");
}

template <size_t kSize>
const char* CopyReplacingMarkers(const SizedByteBuffer<kSize>& inputName, const SizedByteBuffer<kSize>& outputName,
                                 std::string_view replacement) {
  if (!IsWhole(inputName)) return "error opening input file";
  ClassicFile input(inputName.CString(), ClassicFile::Mode::kRead);
  if (!input.IsOpen()) return "error opening input file";
  if (!IsWhole(outputName)) return kNoOutput;
  if (input.IsSameFileAs(outputName.CString()))
    return RewriteReplacingMarkers(input, outputName.CString(), replacement);

  ClassicFile output(outputName.CString(), ClassicFile::Mode::kCreate);
  if (!output.IsOpen()) return kNoOutput;
  const auto copy = [&](ByteBuffer& block) {
    TRY(block.ReplaceAllText(kMarker, replacement));
    return output.Write(block);
  };
  return ResultText(ForEachBlock(input, copy), "OK");
}

/// Moves all bytes from `start` on towards the end, by the length of `filler`. The file grows first and the blocks move
/// last to first, so a full disk is met before any byte has been overwritten.
Status OpenGap(ClassicFile& file, uint64_t start, ByteView filler) {
  if (filler.empty()) return kOk;
  uint64_t end = 0;
  TRY(file.SeekToEnd(end));
  if (file.Write(filler).Failed()) {
    file.CutAt(end).Ignore();
    return kWriteFailed;
  }
  while (end > start) {
    const size_t count = std::min<uint64_t>(end - start, kBlockSize);
    end -= count;
    ByteBuffer block;
    TRY(file.SeekTo(end));
    TRY(file.Read(count, block));
    if (block.Length() != count) return kReadFailed;
    TRY(file.SeekTo(end + filler.size()));
    TRY(file.Write(block));
  }
  return kOk;
}

Status OverwriteGrowing(ClassicFile& file, size_t offset, size_t oldLength, ByteView replacement) {
  TRY(OpenGap(file, offset + oldLength, replacement.subspan(oldLength)));
  TRY(file.SeekTo(offset));
  return file.Write(replacement);
}

template <size_t kSize>
const char* ReplaceFirstToken(const SizedByteBuffer<kSize>& name, const SizedByteBuffer<kSize>& token,
                              ByteView replacement) {
  if (replacement.size() < token.Length() || replacement.size() - token.Length() > kMostGrowth) {
    return "the file cannot be shrunk or extended by more than 1000 chars";  // Deliberately not the true limit.
  }
  if (!IsWhole(name)) return "error opening file";
  ClassicFile file(name.CString(), ClassicFile::Mode::kReadWrite);
  if (!file.IsOpen()) return "error opening file";
  // A cut token is only the start of the one meant: replacing it would leave the rest of that one behind.
  if (!IsWhole(token)) return "string not found in file";
  ByteBuffer head;
  if (const Status read = file.Read(kBlockSize, head); read.Failed()) return ResultText(read, "done");
  const size_t offset = FindBytePattern(head, token);
  if (offset == kNotFound) return "string not found in file";
  return ResultText(OverwriteGrowing(file, offset, token.Length(), replacement), "done");
}

/// Only a file on a disk is read: a device's read may wait for ever.
Status ReadDiskFile(const FileName& name, ByteBufferBase& content) {
  FileHandle file;
  TRY(file.OpenRead(name));
  if (!file.IsDiskFile()) return kCannotOpenForReading;
  return file.ReadWhole(content);
}

Status WriteDiskFile(const FileName& name, ByteView content) {
  FileHandle file;
  TRY(file.Create(name));
  if (!file.IsDiskFile()) return kCannotOpenForWriting;
  return file.Write(content);
}

/// If the new content does not fit, the old one is put back.
Status ReplaceAllInFile(std::string_view name, std::string_view search, std::string_view replacement) {
  const FileName fileName = FileName::Utf8OrAnsi(name);
  ByteBuffer original;
  ByteBuffer changed;
  TRY(ReadDiskFile(fileName, original));
  TRY(Replaced(original, search, replacement, changed));
  const Status status = WriteDiskFile(fileName, changed);
  if (status == kWriteFailed) WriteDiskFile(fileName, original).Ignore();
  return status;
}

}  // namespace

TAMBLE_COMMAND(ReplaceInFile) {
  const auto input = PopArgument();
  const auto output = PopArgument();
  const auto replacement = PopArgument();
  PushString(CopyReplacingMarkers(input, output, replacement.Text()));
}

TAMBLE_COMMAND(ReplaceTokenInFile) {
  const auto name = PopArgument();
  const auto token = PopArgument();
  const auto replacement = PopArgument();
  PushString(ReplaceFirstToken(name, token, replacement));
}

TAMBLE_COMMAND(DO) {
  if (!PopArgument<kOperationNameSize>().Equals("ReplaceInFile")) return;
  const auto name = PopArgument<kOperationFileNameSize>();
  const auto search = PopArgument();
  const auto replacement = PopArgument();
  // A cut search text would replace the start of every occurrence of the one meant, and whatever else shares it.
  const bool replaced =
      IsWhole(name) && IsWhole(search) && ReplaceAllInFile(name.Text(), search.Text(), replacement.Text()).Ok();
  PushString(replaced ? "OK" : "Failed");
}

}  // namespace tamble
