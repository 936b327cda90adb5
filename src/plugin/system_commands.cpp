// Commands that report on the system or hand a text to it.

#include <cstring>
#include <memory>

#include "framework/date_time.h"
#include "framework/vector.h"
#include "plugin/command.h"

#include <shellapi.h>

namespace tamble {
namespace {

constexpr INT_PTR kLastShellError = 32;

/// 0 when Windows does not tell.
size_t CountProcessorCores() {
  using Record = SYSTEM_LOGICAL_PROCESSOR_INFORMATION;
  DWORD size = 0;
  if (GetLogicalProcessorInformation(nullptr, &size) || GetLastError() != ERROR_INSUFFICIENT_BUFFER) return 0;
  Vector<Record> records;
  if (records.SetCount(size / sizeof(Record)).Failed()) return 0;
  if (!GetLogicalProcessorInformation(records.begin(), &size)) return 0;
  records.Truncate(size / sizeof(Record));
  return std::count_if(records.begin(), records.end(),
                       [](const Record& record) { return record.Relationship == RelationProcessorCore; });
}

struct GlobalBlockFreer {
  void operator()(HGLOBAL block) const { GlobalFree(block); }
};
using GlobalBlock = std::unique_ptr<void, GlobalBlockFreer>;

/// The text and its NUL in the kind of block that the clipboard takes; null without memory.
GlobalBlock MakeClipboardBlock(const ByteBufferBase& text) {
  GlobalBlock block(GlobalAlloc(GMEM_MOVEABLE, text.Length() + 1));
  void* const bytes = block ? GlobalLock(block.get()) : nullptr;
  if (bytes == nullptr) return nullptr;
  std::memcpy(bytes, text.CString(), text.Length() + 1);
  GlobalUnlock(block.get());
  return block;
}

bool GiveToClipboard(GlobalBlock block) {
  if (!OpenClipboard(GetActiveWindow())) return false;
  const bool taken = EmptyClipboard() && SetClipboardData(CF_TEXT, block.get()) != nullptr;
  if (taken) static_cast<void>(block.release());  // The system owns it now.
  CloseClipboard();
  return taken;
}

bool WriteToStandardOutput(ByteView bytes) {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD written = 0;
  return output != nullptr && output != INVALID_HANDLE_VALUE &&
         WriteFile(output, bytes.data(), bytes.size(), &written, nullptr) && written == bytes.size();
}

}  // namespace

TAMBLE_COMMAND(Time) { PushString(UtcNowUnixMs() / kMsPerSecond); }

TAMBLE_COMMAND(GetCountOfCPUCores) { PushString(CountProcessorCores()); }

TAMBLE_COMMAND(JumpToURL) {
  const auto url = PopArgument();
  const auto result = reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", url.CString(), "", "", SW_SHOWNORMAL));
  if (result > kLastShellError) return PushString("OK");
  ByteBuffer message;
  message.AssignAll({"error invoking url [", result, ']'}).Ignore();
  PushError(message);
}

TAMBLE_COMMAND(SetClipboard) {
  GlobalBlock block = MakeClipboardBlock(PopArgument());
  if (!block) return PushError("out of memory");
  if (!GiveToClipboard(std::move(block))) return PushError("error opening clipboard");
  PushString("OK");
}

TAMBLE_COMMAND(WriteStdout) { PushString(WriteToStandardOutput(PopArgument()) ? "ok" : "failed"); }

}  // namespace tamble
