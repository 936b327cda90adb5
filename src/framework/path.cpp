#include "framework/path.h"

#include "framework/platform/file_system.h"

namespace tamble {
namespace {

constexpr uint32_t kAttributeDevice = 64;

bool IsServerOrShare(std::string_view path) {
  if (!path.starts_with("\\\\")) return false;
  const std::string_view rest = Trimmed(path, kPathSeparators);
  return rest.find_first_of(kPathSeparators) == rest.find_last_of(kPathSeparators);
}

}  // namespace

bool PathExists(std::string_view path, uint32_t codePage) {
  return !file_system::GetAttributes(FileName::Wide(path, codePage)).absent;
}

uint32_t GetFileAttributeFlags(std::string_view path, uint32_t codePage) {
  uint32_t bits = file_system::GetAttributes(FileName::Wide(path, codePage)).bits.value_or(0);
  if ((bits & kAttributeDevice) != 0) bits |= kAttributeDirectory;
  return bits & (kAttributeReadOnly | kAttributeHidden | kAttributeSystem | kAttributeDirectory | kAttributeArchive);
}

void ClearReadOnlyAttribute(std::string_view path, uint32_t codePage) {
  const FileName name = FileName::Wide(path, codePage);
  if (const auto bits = file_system::GetAttributes(name).bits)
    file_system::SetAttributes(name, *bits & ~kAttributeReadOnly);
}

Status CreateDirectoryPath(std::string_view path, uint32_t codePage) {
  if (IsServerOrShare(path) || (GetFileAttributeFlags(path, codePage) & kAttributeDirectory) != 0) return kOk;
  return Status(static_cast<int32_t>(file_system::MakeDirectory(FileName::Wide(path, codePage))));
}

void RemoveEmptyDirectory(std::string_view path, uint32_t codePage) {
  file_system::RemoveEmptyDirectory(FileName::Wide(path, codePage));
}

Status ListDirectory(std::string_view path, PackedStringList& names, uint32_t codePage) {
  ByteBuffer pattern;
  TRY(pattern.AssignAll({path, PathEndsWithSlash(path) ? "*" : ""}));
  names.Clear();
  TRY(file_system::Find(FileName::Wide(pattern.Text(), codePage), codePage, names));
  for (const std::string_view dots : {".", ".."}) {
    if (const size_t index = names.IndexOf(dots); index != kNotFound) TRY(names.RemoveAt(index));
  }
  return kOk;
}

Status NormalizePathSeparators(std::string_view path, ByteBufferBase& out) {
  TRY(out.AssignString(path));
  ReplaceByte(out.MutableView(), '/', '\\');
  return kOk;
}

}  // namespace tamble
