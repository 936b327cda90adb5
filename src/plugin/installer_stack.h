#pragma once

// The installer's string stack, from which a command pops its arguments and onto which it pushes its results.

#include "framework/byte_buffer.h"

namespace tamble {

/// One fixed block of the global heap, which either side may allocate and free. The NUL-terminated text follows.
struct StackEntry {
  StackEntry* next;

  char* Text() { return reinterpret_cast<char*>(this + 1); }
};

/// Stores what the installer hands to each command, and says whether the command may run. `stackTop`, `variables` and
/// `extras` may be null. A Unicode installer keeps UTF-16 in its variables and on its stack, which every command would
/// misread: it is refused, with its error flag set, one text in UTF-16 pushed, and nothing popped.
[[nodiscard]] bool ConnectInstaller(int32_t stringSize, char* variables, StackEntry** stackTop, void* extras);

/// What a Unicode installer is told.
inline constexpr char kNeedsAnsiInstaller[] =
    "Tamble2.dll works only in an ANSI installer: put Unicode false at the top of the script.";

/// The room for most arguments, with their NUL.
inline constexpr size_t kCommandArgumentSize = 1024;

/// Takes the top entry, cut to `maxLength` bytes. Leaves `text` alone when the stack is empty or there is none.
Status PopString(ByteBufferBase& text, size_t maxLength);

/// The next argument, cut to `kSize` - 1 bytes; the empty text when there is none.
template <size_t kSize = kCommandArgumentSize>
SizedByteBuffer<kSize> PopArgument() {
  SizedByteBuffer<kSize> text;
  PopString(text, kSize - 1).Ignore();  // The text fits inside the buffer, so nothing is allocated.
  return text;
}

/// Whether an argument popped into `bufferSize` bytes may be the start of a longer text: it fills the buffer, or the
/// installer's own string size, which is the smaller of the two with the usual 1024-byte strings.
bool MayHaveBeenCut(size_t length, size_t bufferSize);

/// Whether a popped argument is surely the whole text. A name of a file or a key that may have been cut can name
/// another one that exists, so it is refused rather than used.
template <size_t kSize>
bool IsWhole(const SizedByteBuffer<kSize>& text) {
  return !MayHaveBeenCut(text.Length(), kSize);
}

/// Pushes the text, cut to the installer's string size. Pushes nothing without a stack or without memory.
void PushString(const TextPiece& text);

/// Pushes the message and then "error", which the script therefore pops first.
void PushError(const TextPiece& message);

}  // namespace tamble
