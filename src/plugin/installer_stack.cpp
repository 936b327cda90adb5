#include "plugin/installer_stack.h"

#include <cstring>

#include "framework/platform/windows.h"

namespace tamble {
namespace {

/// What an entry holds beyond the string size: the link, and padding.
constexpr size_t kEntryOverhead = 8;

int32_t InstallerStringSize = 0;
StackEntry** InstallerStackTop = nullptr;
[[maybe_unused]] char* InstallerVariables = nullptr;

}  // namespace

void ConnectInstaller(int32_t stringSize, char* variables, StackEntry** stackTop) {
  InstallerStringSize = stringSize;
  InstallerStackTop = stackTop;
  InstallerVariables = variables;
}

Status PopString(ByteBufferBase& text, size_t maxLength) {
  if (InstallerStackTop == nullptr || *InstallerStackTop == nullptr) return kFailed;
  StackEntry* const entry = *InstallerStackTop;
  const Status status = text.AssignString({entry->Text(), strnlen(entry->Text(), maxLength)});
  *InstallerStackTop = entry->next;
  GlobalFree(entry);
  return status;
}

void PushString(const TextPiece& text) {
  if (InstallerStackTop == nullptr) return;
  const size_t size = std::max(InstallerStringSize, 1);
  auto* const entry = static_cast<StackEntry*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, size + kEntryOverhead));
  if (entry == nullptr) return;
  text.Text().copy(entry->Text(), size - 1);
  entry->next = *InstallerStackTop;
  *InstallerStackTop = entry;
}

void PushError(const TextPiece& message) {
  PushString(message);
  PushString("error");
}

}  // namespace tamble
