#pragma once

// The system's file calls, beneath FileHandle and path.h. The host build has stand-ins in tests/support/host/.

#include <optional>

#include "framework/file_name.h"
#include "framework/packed_string_list.h"

namespace tamble::file_system {

using Handle = intptr_t;
inline constexpr Handle kNoHandle = -1;

enum class Access {
  kRead,       ///< An existing file, shared with readers and writers.
  kReadAlone,  ///< An existing file, shared with readers only.
  kUpdate,     ///< An existing file to read and write, shared.
  kCreateNew,  ///< A file that does not exist yet, not shared.
  kReplace,    ///< Created or truncated, not shared.
};

enum class Origin { kStart, kCurrent, kEnd };

/// `flags` are the attribute and flag bits of CreateFile; 0 is a normal file. kNoHandle on failure.
Handle Open(const FileName& name, Access access, uint32_t flags);
void Close(Handle file);
/// -1 on failure.
int64_t Size(Handle file);
/// Whether the file lies on a disk, rather than being a device (COM1, CON, NUL) or a pipe, whose reads may wait.
bool IsDiskFile(Handle file);
/// The new position, or -1.
int64_t Seek(Handle file, int64_t distance, Origin origin);
/// The number of bytes moved; nothing on failure.
std::optional<size_t> Read(Handle file, MutableByteView buffer);
std::optional<size_t> Write(Handle file, ByteView bytes);

// The rest take a wide name.

struct Attributes {
  /// The system's attribute bits; nothing when they cannot be read.
  std::optional<uint32_t> bits;
  /// They cannot be read because nothing has that name.
  bool absent = false;
};

Attributes GetAttributes(const FileName& name);
void SetAttributes(const FileName& name, uint32_t bits);
/// 0, also when the name is taken, or the system's error.
uint32_t MakeDirectory(const FileName& name);
/// Only an empty directory goes.
bool RemoveEmptyDirectory(const FileName& name);
/// Appends the names, in the code page, that match a pattern with wildcards in its last piece.
Status Find(const FileName& pattern, uint32_t codePage, PackedStringList& names);

}  // namespace tamble::file_system
