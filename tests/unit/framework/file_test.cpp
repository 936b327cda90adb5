/*
 * Runs the file, stream, log and archive classes mostly against real files, each such test in a
 * TemporaryDirectory of its own. Results are checked from both sides: by the status returned, and
 * by what is then on disk or in the error text. Several tests build up state step by step on one
 * handle or archive, so their lines cannot be reordered. Names are passed as UTF-8 in some calls
 * and in the ANSI code page in others.
 */
#include "framework/code_page.h"
#include "framework/compression/archive.h"
#include "framework/date_format.h"
#include "framework/file_or_stream.h"
#include "framework/path.h"
#include "support/temporary_directory.h"
#include "support/test.h"

namespace tamble {
namespace {

std::string Contents(const std::string& name) {
  ByteBuffer contents;
  CHECK_OK(ReadFileToBuffer(name, contents));
  return std::string(contents.Text());
}

TEST_CASE("A UTF-8 name reaches the same file for writing, reading and listing") {
  const TemporaryDirectory directory;
  const std::string name = directory / "Müller 文件.txt";
  REQUIRE_OK(WriteBufferToFile(name, AsBytes("contents")));
  CHECK(std::filesystem::exists(directory.path / u8"Müller 文件.txt"));
  CHECK(FileExists(name));
  CHECK(Contents(name) == "contents");

  PackedStringList names;
  // The count of 1 below also shows that the entries "." and ".." are left out.
  REQUIRE_OK(ListDirectory(directory / "", names, kUtf8CodePage));
  CHECK(names.Count() == 1);
  CHECK(names.At(0) == "Müller 文件.txt");
  // The name must be refused, not cut at the zero byte, where it would match the file that exists.
  CHECK_FALSE(FileExists(name + '\0' + ".other"));
}

TEST_CASE("File operations give their codes, and a failure closes the file") {
  const TemporaryDirectory directory;
  const FileName name = FileName::Narrow(directory / "file");
  FileHandle file;
  CHECK(file.OpenRead(name) == kCannotOpenForReading);
  // There is still no file here. Asking for a start offset changes the code that a missing file
  // gives.
  CHECK(file.OpenRead(name, 100) == kSeekFailed);
  CHECK(file.OpenWrite(name, 0, false) == kCannotOpenForWriting);
  // The second round opens the handle again without a close between, and its text must land after
  // the first.
  for (const char* text : {"ab", "cd"}) {
    REQUIRE_OK(file.OpenAppend(name));
    REQUIRE_OK(file.Write(AsBytes(text)));
  }
  CHECK(file.CreateNew(name) == kCannotOpenForWriting);
  // Opening at offset 1 keeps the rest of the file: "abcd" becomes "aXcd".
  REQUIRE_OK(file.OpenWrite(name, 1));
  REQUIRE_OK(file.Write(AsBytes("X")));
  CHECK(Contents(directory / "file") == "aXcd");

  uint8_t buffer[10];
  // The handle is open for writing, so the read fails and closes it, which is why the same call
  // then reports kFileNotOpen.
  CHECK(file.ReadExact(buffer) == kShortRead);
  CHECK(file.ReadExact(buffer) == kFileNotOpen);
  REQUIRE_OK(file.OpenRead(name));
  CHECK(file.Write(buffer) == kWriteFailed);
  CHECK_FALSE(file.IsOpen());
}

TEST_CASE("A stream that stops moving bytes ends the transfer with an error") {
  // Moves one byte a call for five calls, then reports 0. Reads and writes draw on the same count.
  struct Trickle final : ExternalStream {
    int32_t Read(MutableByteView) override { return left-- > 0 ? 1 : 0; }
    int32_t Write(ByteView) override { return Read({}); }
    void Close() override { closed = true; }
    int64_t Size() override { return left; }
    int left = 5;
    bool closed = false;
  } stream;
  // Declared after the stream, so it is destroyed first and its pointer stays valid throughout.
  FileOrStream data;
  data.SetStream(&stream, true);
  uint8_t buffer[3] = {};
  CHECK_OK(data.ReadExact(buffer));
  // The read took three of the five bytes, so this write moves two, gets 0 for the third and must
  // give up instead of trying for ever.
  CHECK(data.WriteAll(buffer) == kWriteFailed);
  CHECK(data.ReadExact(buffer) == kShortRead);
  CHECK(stream.closed);
}

TEST_CASE("The debug log takes lines and dumps from several components") {
  const TemporaryDirectory directory;
  Component first;
  Component second;
  // With no log file set, logging succeeds and does nothing.
  CHECK_OK(first.LogDebugLine("nowhere"));
  // The "/" binds before the "+", so the path is joined first and then put after the keyword.
  for (Component* component : {&first, &second}) REQUIRE_OK(component->RunConfig("LogDebugFile=" + directory / "log"));
  CHECK_OK(first.LogDebugLine("hello"));
  CHECK_OK(second.LogDebugData("Sent", AsBytes("hi")));
  const std::string log = Contents(directory / "log");
  // Finds a component's entry by its address in brackets, checks the time stamp and returns the
  // text after it. The stamp "[yyyy/MM/dd HH:mm:ss] " is 22 characters long.
  const auto entryOf = [&](const Component& component) {
    const std::string instance = '[' + std::to_string(reinterpret_cast<intptr_t>(&component)) + ']';
    const std::string_view entry = TextFrom(TextFrom(log, log.find(instance)), instance.size());
    CHECK(ParseDateTime(entry.substr(0, 22), "[yyyy/MM/dd HH:mm:ss] "));
    return TextFrom(entry, 22);
  };
  CHECK(entryOf(first).starts_with("hello\r\n["));
  CHECK(entryOf(second).starts_with("------Sent------(2 bytes)\r\n    00000000  68 69  "));
  CHECK(log.ends_with(" \r\n"));
}

TEST_CASE("An archive prepares its output file") {
  const TemporaryDirectory directory;
  Archive archive;
  bool produce = true;
  CHECK(archive.CheckOutput(produce) == kNoOutput);

  // Neither directory exists yet, and the doubled separator must not count as a directory with an
  // empty name.
  const std::string name = directory / "a//b/out.gz";
  REQUIRE_OK(archive.SetArchiveFile(name));
  CHECK_OK(archive.CheckOutput(produce));
  CHECK((produce && FileExists(name)));

  file_system::SetAttributes(FileName::Wide(name, kAnsiCodePage), kAttributeReadOnly);
  CHECK(archive.CheckOutput(produce) == kCannotWriteFile);
  CHECK(archive.ErrorText() == "File " + name + " exists and is readonly.");
  REQUIRE_OK(archive.RunConfig("OverwriteReadOnlyFiles=yes"));
  CHECK_OK(archive.CheckOutput(produce));
  // Preparing the output has to clear the read-only flag itself.
  CHECK((GetFileAttributeFlags(name, kAnsiCodePage) & kAttributeReadOnly) == 0);

  // An existing file that may not be overwritten is no error: the status is OK, and `produce`
  // tells the caller to skip it.
  archive.Overwrite = false;
  CHECK_OK(archive.CheckOutput(produce));
  CHECK_FALSE(produce);

  // A file stands where a directory is needed. The error names the first directory that could not
  // be made, not the deepest one asked for.
  CHECK(archive.CreateParentDirectories(name + "/below/a/file") == kCannotCreateDirectory);
  CHECK(archive.ErrorText().ends_with("out.gz\\below\"."));

  // A network path's server and share are there or not; only what lies below them is made.
  CHECK(archive.CreateParentDirectories("\\\\nowhere\\share\\below\\file") == kCannotCreateDirectory);
  CHECK(archive.ErrorText() == "Could not create directory \"\\\\nowhere\\share\\below\".");

  // A path from the root of the current drive is no network path.
  const std::string rooted = directory / "rooted/";
  const std::filesystem::path before = std::filesystem::current_path();
  // A path without a drive is resolved on the current one, so the current directory must be on the
  // drive of the temporary directory. It belongs to the whole process and is set back below.
  std::filesystem::current_path(directory.path);
  // Cuts off what stands before the first separator, such as "C:".
  CHECK_OK(archive.CreateParentDirectories(rooted.substr(rooted.find_first_of(kPathSeparators))));
  CHECK(std::filesystem::is_directory("rooted"));
  std::filesystem::current_path(before);
}

TEST_CASE("An archive whose output cannot be made leaves no directory behind") {
  const TemporaryDirectory directory;
  // File systems commonly limit one name to 255 characters, so this name fails while its parents
  // can be made.
  const std::string tooLong(300, 'n');
  const struct {
    std::string name;
    Status code;
  } kCases[] = {
      {directory / "new/deeper/" + tooLong, kCannotWriteFile},
      {directory / "new/deeper/" + tooLong + "/file", kCannotCreateDirectory},
  };
  for (const auto& c : kCases) {
    Archive archive;
    REQUIRE_OK(archive.SetArchiveFile(c.name));
    bool produce = true;
    CHECK(archive.CheckOutput(produce) == c.code);
    CHECK_FALSE(produce);
    // Looks at the topmost new directory: "new" and "deeper" must both be gone, whether the file
    // or a directory failed.
    CHECK_FALSE(PathExists(directory / "new", kAnsiCodePage));
  }
}

TEST_CASE("A busy archive refuses changes") {
  // Derives from Archive to set the state directly, with no compression running.
  struct Running : Archive {
    Running() { state = State::kCompressing; }
  } archive;
  CHECK(archive.SetArchiveFile("x") == kArchiveBusy);
  CHECK(archive.RunConfig("WriteToProperties=true") == kArchiveBusy);
  // The refusal must come before the setting is stored.
  CHECK_FALSE(archive.WriteToProperties);
  CHECK(archive.ErrorText() == "Component is busy.");
  archive.Reset();
  CHECK_OK(archive.SetArchiveFile("x"));
}

}  // namespace
}  // namespace tamble
