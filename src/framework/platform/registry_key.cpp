#include "framework/platform/registry_key.h"

#include "framework/code_page.h"
#include "framework/unicode.h"
#include "framework/wide_text.h"

namespace tamble {
namespace {

constexpr size_t kFirstReadSize = 8192;
constexpr size_t kReadSizeStep = 4096;

}  // namespace

Status RegistryKey::Open(HKEY root, const ByteBufferBase& path, REGSAM access) {
  Close();
  HKEY opened = nullptr;
  TRY(Status(RegOpenKeyExA(root, path.CString(), 0, access, &opened)));
  key = opened;
  return kOk;
}

Status RegistryKey::Create(HKEY root, const ByteBufferBase& path, REGSAM access) {
  Close();
  HKEY opened = nullptr;
  TRY(Status(RegCreateKeyExA(root, path.CString(), 0, nullptr, 0, access, nullptr, &opened, nullptr)));
  key = opened;
  return kOk;
}

void RegistryKey::Close() {
  if (IsOpen()) RegCloseKey(key);
  key = nullptr;
}

Status RegistryKey::Query(const char* name, MutableByteView area, DWORD& type, DWORD& size) const {
  size = area.size();
  return Status(RegQueryValueExA(key, name, nullptr, &type, area.data(), &size));
}

Status RegistryKey::SetString(const char* name, const ByteBufferBase& text) const {
  // The size leaves out the NUL; Windows stores one when it finds it behind the text.
  return Status(RegSetValueExA(key, name, 0, REG_SZ, text.Data(), text.Length()));
}

Status RegistryKey::SetNumber(const char* name, uint32_t number) const {
  uint8_t bytes[sizeof number];
  StoreLE(number, bytes);
  return Status(RegSetValueExA(key, name, 0, REG_DWORD, bytes, sizeof bytes));
}

Status RegistryKey::ReadText(std::string_view name, RegistryText& text) const {
  WideText wideName;
  TRY(wideName.SetAndWiden(name));
  RegistryText read;
  DWORD size = 0;
  Status status = kRegistryValueTooLarge;
  for (size_t room = kFirstReadSize; status == kRegistryValueTooLarge; room += kReadSizeStep) {
    TRY(read.utf8.Resize(room));
    size = room;
    status = Status(RegQueryValueExW(key, wideName.CString(), nullptr, &read.type, read.utf8.Data(), &size));
  }
  TRY(status);
  if (read.type != REG_SZ && read.type != REG_EXPAND_SZ) return kRegistryValueNotText;
  read.utf8.Truncate(size);
  // A byte left over by an odd size is half a NUL, or half a character that the conversion would drop unseen.
  if (size % 2 != 0 && read.utf8.View().back() != 0) return kCharsetConversionFailed;
  TRY(Utf16LeToUtf8(read.utf8));
  read.utf8.TrimTrailing('\0');
  text = std::move(read);
  return kOk;
}

Status RegistryKey::WriteText(std::string_view name, const RegistryText& text) const {
  WideText wideName;
  WideText wide;
  TRY(wideName.SetAndWiden(name));
  TRY(wide.SetAndWiden(text.utf8.Text(), kUtf8CodePage));
  const auto* const data = reinterpret_cast<const BYTE*>(wide.CString());
  return Status(RegSetValueExW(key, wideName.CString(), 0, text.type, data, wide.View().size()));
}

bool IsWow64() {
  const auto isWow64Process = FindSystemFunction<BOOL WINAPI(HANDLE, BOOL*)>("kernel32", "IsWow64Process");
  BOOL answer = FALSE;
  return isWow64Process != nullptr && isWow64Process(GetCurrentProcess(), &answer) && answer;
}

}  // namespace tamble
