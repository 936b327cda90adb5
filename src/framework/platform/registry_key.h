#pragma once

#include "framework/byte_buffer.h"
#include "framework/platform/windows.h"

namespace tamble {

// A registry failure is reported with the Windows error code.
inline constexpr Status kRegistryAbsent{ERROR_FILE_NOT_FOUND};
inline constexpr Status kRegistryValueTooLarge{ERROR_MORE_DATA};
inline constexpr Status kRegistryValueNotText{ERROR_UNSUPPORTED_TYPE};

/// A REG_SZ or REG_EXPAND_SZ value that is being edited. It is held in UTF-8, because a trip through the ANSI code page
/// would turn the characters that it lacks into '?'.
struct RegistryText {
  DWORD type = REG_SZ;
  ByteBuffer utf8;
};

/// An open registry key, or none. Paths and names are in the ANSI code page.
class RegistryKey {
 public:
  RegistryKey() = default;
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  ~RegistryKey() { Close(); }

  Status Open(HKEY root, const ByteBufferBase& path, REGSAM access);
  /// Opens the key, making it and its parents if need be.
  Status Create(HKEY root, const ByteBufferBase& path, REGSAM access);
  void Close();
  bool IsOpen() const { return key != nullptr; }

  /// Reads a value into `area`, and tells its type and size.
  Status Query(const char* name, MutableByteView area, DWORD& type, DWORD& size) const;
  Status SetString(const char* name, const ByteBufferBase& text) const;
  Status SetNumber(const char* name, uint32_t number) const;

  /// Reads a string of any length, without its trailing NULs. A failure leaves `text` as it was.
  Status ReadText(std::string_view name, RegistryText& text) const;
  /// The size given to Windows is that of `text`, which has no NUL unless the caller added one.
  Status WriteText(std::string_view name, const RegistryText& text) const;

 private:
  HKEY key = nullptr;
};

/// Whether this 32-bit process runs on 64-bit Windows, where the registry has two views.
bool IsWow64();

/// A function that not every Windows has, from a library that is already loaded; null when it is missing.
template <class Function>
Function* FindSystemFunction(const char* library, const char* name) {
  return reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(library), name)));
}

}  // namespace tamble
