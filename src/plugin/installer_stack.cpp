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

// The variables are $0 to $9 and $R0 to $R9, then the installer's own ones, each of the string size in characters:
// one byte each in an ANSI installer, two in a Unicode one.
constexpr size_t kCommandLineVariable = 20;
constexpr size_t kExeDirVariable = 23;
constexpr size_t kExePathVariable = 27;
constexpr size_t kExeFileVariable = 28;

/// Whether every byte of the range is committed memory that may be read. The end of the variable block is not known,
/// and the place of a variable in the wider layout lies beyond the end of a narrow block.
bool IsReadable(const char* start, size_t size) {
  constexpr DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                              PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
  while (size > 0) {
    MEMORY_BASIC_INFORMATION region;
    if (VirtualQuery(start, &region, sizeof region) == 0 || region.State != MEM_COMMIT ||
        (region.Protect & kReadable) == 0 || (region.Protect & PAGE_GUARD) != 0) {
      return false;
    }
    const size_t left = static_cast<const char*>(region.BaseAddress) + region.RegionSize - start;
    if (left >= size) return true;
    start += left;
    size -= left;
  }
  return true;
}

/// One of the installer's variables, read as if each of its characters were `width` bytes wide.
class VariableText {
 public:
  /// The empty text when the block does not reach that far.
  VariableText(const char* variables, size_t index, size_t stringSize, size_t width) : width(width) {
    const char* const first = variables + index * stringSize * width;
    if (!IsReadable(first, stringSize * width)) return;
    start = reinterpret_cast<const uint8_t*>(first);
    while (length < stringSize - 1 && (*this)[length] != 0) ++length;
  }

  size_t Length() const { return length; }
  char16_t operator[](size_t i) const {
    return static_cast<char16_t>(width == 2 ? start[2 * i] | start[2 * i + 1] << 8 : start[i]);
  }
  /// Whether these characters stand in `whole` from `offset` on.
  bool StandsIn(const VariableText& whole, size_t offset) const {
    for (size_t i = 0; i < length; ++i) {
      if (whole[offset + i] != (*this)[i]) return false;
    }
    return true;
  }

 private:
  const uint8_t* start = nullptr;
  size_t width;
  size_t length = 0;
};

/// Whether $EXEPATH is $EXEDIR, a backslash and $EXEFILE. The installer sets the three before it runs a line of the
/// script, so they agree when read in the installer's own layout, whatever the script keeps in its variables.
bool ShowsOwnLocation(const char* variables, size_t stringSize, size_t width) {
  const VariableText folder(variables, kExeDirVariable, stringSize, width);
  const VariableText path(variables, kExePathVariable, stringSize, width);
  const VariableText file(variables, kExeFileVariable, stringSize, width);
  return folder.Length() > 0 && file.Length() > 0 && path.Length() == folder.Length() + 1 + file.Length() &&
         folder.StandsIn(path, 0) && path[folder.Length()] == u'\\' && file.StandsIn(path, folder.Length() + 1);
}

/// Decided by the installer's own location, which its script does not set. Should the script have changed it, by
/// the old sign: an ANSI installer's $CMDLINE holds at least the quoted path of the installer, so its second byte is
/// never zero. At that offset a Unicode installer keeps the first character of $R0, whose high byte is zero for any
/// character that the ANSI code pages share with Latin-1, and for the empty text.
bool IsUnicodeInstaller(int32_t stringSize, const char* variables) {
  if (variables == nullptr || stringSize < 2) return false;
  const auto size = static_cast<size_t>(stringSize);
  if (ShowsOwnLocation(variables, size, 1)) return false;
  if (ShowsOwnLocation(variables, size, 2)) return true;
  return variables[kCommandLineVariable * size + 1] == '\0';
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
