#pragma once

// Attributes, directories and separators. Each path is given with its code page.

#include "framework/packed_string_list.h"

namespace tamble {

inline constexpr std::string_view kPathSeparators = "\\/";

// The bits of GetFileAttributeFlags, which are Windows' own.
inline constexpr uint32_t kAttributeReadOnly = 1;
inline constexpr uint32_t kAttributeHidden = 2;
inline constexpr uint32_t kAttributeSystem = 4;
inline constexpr uint32_t kAttributeDirectory = 16;
inline constexpr uint32_t kAttributeArchive = 32;

/// True also when something is there that may not be looked at.
bool PathExists(std::string_view path, uint32_t codePage);
/// 0 when the attributes cannot be read. A device counts as a directory.
uint32_t GetFileAttributeFlags(std::string_view path, uint32_t codePage);
void ClearReadOnlyAttribute(std::string_view path, uint32_t codePage);

/// Creates one directory, unless its name is taken. A failure is the system's error code, but \\server and
/// \\server\share, which nobody can create, pass.
Status CreateDirectoryPath(std::string_view path, uint32_t codePage);
/// Removes a directory that holds nothing; anything else stays as it is.
void RemoveEmptyDirectory(std::string_view path, uint32_t codePage);
/// The names in a directory whose path ends with a separator, or those that match a pattern, without "." and "..".
Status ListDirectory(std::string_view path, PackedStringList& names, uint32_t codePage);

/// Turns every '/' into '\'.
Status NormalizePathSeparators(std::string_view path, ByteBufferBase& out);
constexpr bool PathEndsWithSlash(std::string_view path) { return path.ends_with('\\') || path.ends_with('/'); }

}  // namespace tamble
