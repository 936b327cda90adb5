#include "framework/platform/file_system.h"

#include "framework/code_page.h"
#include "framework/platform/windows.h"

namespace tamble::file_system {
namespace {

struct OpenArguments {
  DWORD access;
  DWORD sharing;
  DWORD disposition;
};

OpenArguments ArgumentsFor(Access access) {
  constexpr DWORD kShared = FILE_SHARE_READ | FILE_SHARE_WRITE;
  switch (access) {
    case Access::kRead: return {GENERIC_READ, kShared, OPEN_EXISTING};
    case Access::kReadAlone: return {GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING};
    case Access::kUpdate: return {GENERIC_READ | GENERIC_WRITE, kShared, OPEN_EXISTING};
    case Access::kCreateNew: return {GENERIC_WRITE, 0, CREATE_NEW};
    case Access::kReplace: return {GENERIC_WRITE, 0, CREATE_ALWAYS};
  }
  return {};
}

HANDLE Native(Handle file) { return reinterpret_cast<HANDLE>(file); }

}  // namespace

Handle Open(const FileName& name, Access access, uint32_t flags) {
  const auto [rights, sharing, disposition] = ArgumentsFor(access);
  if (flags == 0) flags = FILE_ATTRIBUTE_NORMAL;
  return reinterpret_cast<Handle>(
      name.IsWide() ? CreateFileW(name.WideForm().CString(), rights, sharing, nullptr, disposition, flags, nullptr)
                    : CreateFileA(name.NarrowForm().CString(), rights, sharing, nullptr, disposition, flags, nullptr));
}

void Close(Handle file) { CloseHandle(Native(file)); }

int64_t Size(Handle file) {
  LARGE_INTEGER size;
  return GetFileSizeEx(Native(file), &size) ? size.QuadPart : -1;
}

bool IsDiskFile(Handle file) { return GetFileType(Native(file)) == FILE_TYPE_DISK; }

int64_t Seek(Handle file, int64_t distance, Origin origin) {
  static_assert(FILE_BEGIN == int(Origin::kStart) && FILE_CURRENT == int(Origin::kCurrent) &&
                FILE_END == int(Origin::kEnd));
  LARGE_INTEGER position;
  return SetFilePointerEx(Native(file), {.QuadPart = distance}, &position, DWORD(origin)) ? position.QuadPart : -1;
}

std::optional<size_t> Read(Handle file, MutableByteView buffer) {
  DWORD count = 0;
  if (!ReadFile(Native(file), buffer.data(), buffer.size(), &count, nullptr)) return std::nullopt;
  return count;
}

std::optional<size_t> Write(Handle file, ByteView bytes) {
  DWORD count = 0;
  if (!WriteFile(Native(file), bytes.data(), bytes.size(), &count, nullptr)) return std::nullopt;
  return count;
}

Attributes GetAttributes(const FileName& name) {
  const DWORD bits = GetFileAttributesW(name.WideForm().CString());
  if (bits != INVALID_FILE_ATTRIBUTES) return {.bits = bits};
  const DWORD error = GetLastError();
  return {.absent = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_DRIVE ||
                    error == ERROR_NOT_READY || error == ERROR_INVALID_NAME};
}

void SetAttributes(const FileName& name, uint32_t bits) { SetFileAttributesW(name.WideForm().CString(), bits); }

uint32_t MakeDirectory(const FileName& name) {
  if (CreateDirectoryW(name.WideForm().CString(), nullptr)) return 0;
  const DWORD error = GetLastError();
  return error == ERROR_ALREADY_EXISTS ? 0 : error;
}

bool RemoveEmptyDirectory(const FileName& name) { return RemoveDirectoryW(name.WideForm().CString()) != 0; }

Status Find(const FileName& pattern, uint32_t codePage, PackedStringList& names) {
  WIN32_FIND_DATAW found;
  const HANDLE handle = FindFirstFileW(pattern.WideForm().CString(), &found);
  if (handle == INVALID_HANDLE_VALUE) return kOk;
  const std::unique_ptr<void, decltype(&FindClose)> search(handle, FindClose);
  do {
    ByteBuffer name;
    const ByteView wide(reinterpret_cast<const uint8_t*>(found.cFileName), wcslen(found.cFileName) * sizeof(wchar_t));
    TRY(AssignFromWide(name, wide, codePage));
    TRY(names.AppendBytes(name));
  } while (FindNextFileW(handle, &found));
  return kOk;
}

}  // namespace tamble::file_system
