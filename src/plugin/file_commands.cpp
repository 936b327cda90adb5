// Commands that replace text in files. The files may hold any bytes.

#include "framework/file_handle.h"
#include "plugin/classic_file.h"
#include "plugin/command.h"

namespace tamble {
namespace {

constexpr size_t kBlockSize = 8000;
constexpr size_t kMostGrowth = 1023;
constexpr size_t kOperationNameSize = 64;
constexpr size_t kOperationFileNameSize = 128;

const char* ResultText(Status status, const char* success) {
  if (status.Ok()) return success;
  return status == kWriteFailed ? "error writing to file" : "error reading from file";
}

/// Keeps the installer's window responsive.
void DispatchOneMessage() {
  MSG message;
  if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) return;
  TranslateMessage(&message);
  DispatchMessageA(&message);
}

/// Hands each block of the input, with the replacement in place of every '@', to `take`.
template <class Take>
Status ReplaceMarkers(ClassicFile& input, std::string_view replacement, Take take) {
  for (bool more = true; more;) {
    DispatchOneMessage();
    ByteBuffer block;
    TRY(input.Read(kBlockSize, block));
    more = block.Length() == kBlockSize;
    TRY(block.ReplaceAllText("@", replacement));
    TRY(take(block.View()));
  }
  return kOk;
}

const char* CopyReplacingMarkers(const char* inputName, const char* outputName, std::string_view replacement) {
  ClassicFile input(inputName, ClassicFile::Mode::kRead);
  if (!input.IsOpen()) return "error opening input file";

  // Creating the output empties it, so a file that is both must be read first.
  const bool inPlace = input.IsSameFileAs(outputName);
  ByteBuffer whole;
  if (inPlace) {
    const Status read = ReplaceMarkers(input, replacement, [&](ByteView block) { return whole.Append(block); });
    if (read.Failed()) return ResultText(read, "OK");
  }

  ClassicFile output(outputName, ClassicFile::Mode::kCreate);
  if (!output.IsOpen()) return "error opening output file";
  const auto write = [&](ByteView block) { return output.Write(block); };
  return ResultText(inPlace ? write(whole) : ReplaceMarkers(input, replacement, write), "OK");
}

/// Moves all bytes from `start` on towards the end, by the length of `filler`. The file grows first and the blocks move
/// last to first, so a full disk is met before any byte has been overwritten.
Status OpenGap(ClassicFile& file, uint64_t start, ByteView filler) {
  if (filler.empty()) return kOk;
  uint64_t end = 0;
  TRY(file.SeekToEnd(end));
  TRY(file.Write(filler));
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

const char* ReplaceFirstToken(const char* name, ByteView token, ByteView replacement) {
  if (replacement.size() < token.size() || replacement.size() - token.size() > kMostGrowth) {
    return "the file cannot be shrunk or extended by more than 1000 chars";  // Deliberately not the true limit.
  }
  ClassicFile file(name, ClassicFile::Mode::kReadWrite);
  if (!file.IsOpen()) return "error opening file";
  ByteBuffer head;
  if (const Status read = file.Read(kBlockSize, head); read.Failed()) return ResultText(read, "done");
  const size_t offset = FindBytePattern(head, token);
  if (offset == kNotFound) return "string not found in file";
  return ResultText(OverwriteGrowing(file, offset, token.size(), replacement), "done");
}

Status ReplaceAllInFile(std::string_view name, std::string_view search, std::string_view replacement) {
  ByteBuffer content;
  TRY(ReadFileToBuffer(name, content));
  TRY(content.ReplaceAllText(search, replacement));
  return WriteBufferToFile(name, content);
}

}  // namespace

TAMBLE_COMMAND(ReplaceInFile) {
  const auto input = PopArgument();
  const auto output = PopArgument();
  const auto replacement = PopArgument();
  PushString(CopyReplacingMarkers(input.CString(), output.CString(), replacement.Text()));
}

TAMBLE_COMMAND(ReplaceTokenInFile) {
  const auto name = PopArgument();
  const auto token = PopArgument();
  const auto replacement = PopArgument();
  PushString(ReplaceFirstToken(name.CString(), token, replacement));
}

TAMBLE_COMMAND(DO) {
  if (!PopArgument<kOperationNameSize>().Equals("ReplaceInFile")) return;
  const auto name = PopArgument<kOperationFileNameSize>();
  const auto search = PopArgument();
  const auto replacement = PopArgument();
  PushString(ReplaceAllInFile(name.Text(), search.Text(), replacement.Text()).Ok() ? "OK" : "Failed");
}

}  // namespace tamble
