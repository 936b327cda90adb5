// Stands in for the Windows file calls in the host build. Sharing modes are not imitated.

#include "framework/platform/file_system.h"

#include <fcntl.h>
#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "framework/path.h"

namespace tamble::file_system {
namespace {

// Every backslash becomes a slash, so a host file with a backslash in its name cannot be reached.
std::string HostPath(const FileName& name) {
  std::string path(name.NarrowForm().Text());
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// Zero is a valid count, such as a read at the end of the file; only a negative result becomes
// nullopt.
std::optional<size_t> Count(ssize_t result) { return result < 0 ? std::nullopt : std::optional<size_t>(result); }

}  // namespace

Handle Open(const FileName& name, Access access, uint32_t /*flags*/) {
  // The numeric value of Access is the index here, so the order must match that enumeration. The
  // fourth entry refuses an existing file, and the fifth empties it.
  constexpr int kModes[] = {O_RDONLY, O_RDONLY, O_RDWR, O_WRONLY | O_CREAT | O_EXCL, O_WRONLY | O_CREAT | O_TRUNC};
  // POSIX would open a directory for reading, so directories are turned away first. A name without
  // attributes counts as 0 and goes on to open, which may create it.
  if ((GetAttributes(name).bits.value_or(0) & kAttributeDirectory) != 0) return kNoHandle;
  return open(HostPath(name).c_str(), kModes[static_cast<int>(access)], 0666);
}

void Close(Handle file) { close(static_cast<int>(file)); }

int64_t Size(Handle file) {
  struct stat info {};
  return fstat(static_cast<int>(file), &info) == 0 ? info.st_size : -1;
}

bool IsDiskFile(Handle file) {
  struct stat info {};
  return fstat(static_cast<int>(file), &info) == 0 && S_ISREG(info.st_mode);
}

int64_t Seek(Handle file, int64_t distance, Origin origin) {
  constexpr int kOrigins[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  return lseek(static_cast<int>(file), distance, kOrigins[static_cast<int>(origin)]);
}

std::optional<size_t> Read(Handle file, MutableByteView buffer) {
  return Count(read(static_cast<int>(file), buffer.data(), buffer.size()));
}

std::optional<size_t> Write(Handle file, ByteView bytes) {
  return Count(write(static_cast<int>(file), bytes.data(), bytes.size()));
}

Attributes GetAttributes(const FileName& name) {
  struct stat info {};
  // Only a missing name or path component counts as absent. After another failure, such as a
  // denied search, the bits are empty and absent is false.
  if (stat(HostPath(name).c_str(), &info) != 0) return {.absent = errno == ENOENT || errno == ENOTDIR};
  return {.bits = (S_ISDIR(info.st_mode) ? kAttributeDirectory : kAttributeArchive) |
                  ((info.st_mode & S_IWUSR) == 0 ? kAttributeReadOnly : 0)};
}

// Only the read-only bit has an effect. The execute bits stay set in both modes so that a
// directory can still be entered.
void SetAttributes(const FileName& name, uint32_t bits) {
  chmod(HostPath(name).c_str(), (bits & kAttributeReadOnly) != 0 ? 0555 : 0755);
}

uint32_t MakeDirectory(const FileName& name) {
  // An existing name counts as success, so a repeated call returns 0. Other failures give the
  // errno value.
  return mkdir(HostPath(name).c_str(), 0777) == 0 || errno == EEXIST ? 0 : errno;
}

bool RemoveEmptyDirectory(const FileName& name) { return rmdir(HostPath(name).c_str()) == 0; }

Status Find(const FileName& pattern, uint32_t /*codePage*/, PackedStringList& names) {
  glob_t found{};
  // The zeroed structure lets globfree run even if glob finds nothing, and the owner also frees it
  // when TRY leaves the loop early.
  const std::unique_ptr<glob_t, decltype(&globfree)> owner(&found, globfree);
  glob(HostPath(pattern).c_str(), GLOB_PERIOD, nullptr, &found);
  for (const std::string_view path : std::span(found.gl_pathv, found.gl_pathc)) {
    // "dir/a.txt" gives "a.txt". Without a slash, npos + 1 wraps to 0 and the whole path is kept.
    TRY(names.AppendString(path.substr(path.rfind('/') + 1)));
  }
  return kOk;
}

}  // namespace tamble::file_system
