#include "plugin/installer_stack.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "framework/platform/windows.h"

namespace tamble {
namespace {

/// What an entry holds beyond the string size: the link, and padding.
constexpr size_t kEntryOverhead = 8;

int32_t InstallerStringSize = 0;
StackEntry** InstallerStackTop = nullptr;
[[maybe_unused]] char* InstallerVariables = nullptr;

/// The start of what an installer passes as its extra parameters: its flags, of which the third is the error flag
/// that IfErrors tests.
struct InstallerFlags {
  int32_t autoClose;
  int32_t allUserVariables;
  int32_t error;
};
struct InstallerExtras {
  InstallerFlags* flags;
};

/// The variables are $0 to $9, $R0 to $R9, then $CMDLINE, each of the string size in characters.
constexpr size_t kCommandLineVariable = 20;

/// An ANSI installer's $CMDLINE holds at least the quoted path of the installer, so its second byte is never zero.
/// At that offset a Unicode installer keeps the first character of $R0, whose high byte is zero for any character
/// that the ANSI code pages share with Latin-1, and for the empty text.
bool IsUnicodeInstaller(int32_t stringSize, const char* variables) {
  return variables != nullptr && stringSize >= 2 && variables[kCommandLineVariable * stringSize + 1] == '\0';
}

/// Links a new zero-filled entry of `characters` characters of `width` bytes onto the stack; null without memory.
char* PushEntry(size_t characters, size_t width) {
  auto* const entry =
      static_cast<StackEntry*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, characters * width + kEntryOverhead));
  if (entry == nullptr) return nullptr;
  entry->next = *InstallerStackTop;
  *InstallerStackTop = entry;
  return entry->Text();
}

size_t StringSize() { return std::max(InstallerStringSize, 1); }

/// Pushes the text as UTF-16, as a Unicode installer's entries hold it. The text is ASCII.
void PushWideString(std::string_view text) {
  char* const wide = PushEntry(StringSize(), 2);
  if (wide == nullptr) return;
  for (size_t i = 0; i < std::min(text.size(), StringSize() - 1); ++i) wide[2 * i] = text[i];
}

}  // namespace

bool ConnectInstaller(int32_t stringSize, char* variables, StackEntry** stackTop, void* extras) {
  InstallerStringSize = stringSize;
  InstallerStackTop = stackTop;
  InstallerVariables = variables;
  if (!IsUnicodeInstaller(stringSize, variables)) return true;
  auto* const installer = static_cast<InstallerExtras*>(extras);
  if (installer != nullptr && installer->flags != nullptr) installer->flags->error = 1;
  if (stackTop != nullptr) PushWideString(kNeedsAnsiInstaller);
  return false;
}

Status PopString(ByteBufferBase& text, size_t maxLength) {
  if (InstallerStackTop == nullptr || *InstallerStackTop == nullptr) return kFailed;
  StackEntry* const entry = *InstallerStackTop;
  const Status status = text.AssignString({entry->Text(), strnlen(entry->Text(), maxLength)});
  *InstallerStackTop = entry->next;
  GlobalFree(entry);
  return status;
}

bool MayHaveBeenCut(size_t length, size_t bufferSize) {
  const size_t room =
      InstallerStringSize > 0 ? std::min(bufferSize, static_cast<size_t>(InstallerStringSize)) : bufferSize;
  return length + 1 >= room;
}

void PushString(const TextPiece& text) {
  if (InstallerStackTop == nullptr) return;
  if (char* const entry = PushEntry(StringSize(), 1)) text.Text().copy(entry, StringSize() - 1);
}

void PushError(const TextPiece& message) {
  PushString(message);
  PushString("error");
}

}  // namespace tamble
