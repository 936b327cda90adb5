// Commands on single values and keys, most of them in the 64-bit view that a 32-bit installer does not see.

#include "framework/platform/registry_key.h"
#include "plugin/command.h"

namespace tamble {
namespace {

constexpr REGSAM kQuery64 = KEY_QUERY_VALUE | KEY_WOW64_64KEY;
constexpr size_t kLargestValueRead = 2048;

enum class ValueKind { kString, kNumber };

const char* WriteValue(HKEY root, ValueKind kind) {
  const auto path = PopArgument();
  const auto name = PopArgument();
  const auto text = PopArgument();
  if (!IsWhole(path)) return "error - can't open subkey";
  if (!IsWhole(name)) return "error - can't set key value";
  RegistryKey key;
  if (key.Create(root, path, KEY_ALL_ACCESS | KEY_WOW64_64KEY).Failed()) return "error - can't open subkey";
  const Status status =
      kind == ValueKind::kString ? key.SetString(name.CString(), text) : key.SetNumber(name.CString(), text.ToInt());
  return status.Ok() ? "ok" : "error - can't set key value";
}

template <size_t kSize>
const char* IncrementValue(const SizedByteBuffer<kSize>& path, const SizedByteBuffer<kSize>& name) {
  RegistryKey key;
  if (!IsWhole(path) || key.Open(HKEY_LOCAL_MACHINE, path, KEY_ALL_ACCESS).Failed()) return "error - couldn't find key";
  if (!IsWhole(name)) return "error - couldn't find key value";
  uint8_t number[sizeof(uint32_t)] = {};
  DWORD type = REG_NONE;
  DWORD size = 0;
  const Status read = key.Query(name.CString(), number, type, size);
  if (read.Failed() && read != kRegistryValueTooLarge) return "error - couldn't find key value";
  // Only these hold a number in the order that it is written back in: a big-endian one would come back reversed.
  const bool isNumber = read.Ok() && size == sizeof number && (type == REG_DWORD || type == REG_BINARY);
  return isNumber && key.SetNumber(name.CString(), LoadLE32(number) + 1).Ok() ? "ok"
                                                                              : "error - couldn't increment value";
}

/// RegDeleteKeyExA, which 32-bit Windows XP lacks.
auto FindDeleteByView() {
  return FindSystemFunction<LSTATUS WINAPI(HKEY, const char*, REGSAM, DWORD)>("Advapi32", "RegDeleteKeyExA");
}

bool DeleteKeyBothViews(const char* path) {
  const auto deleteByView = FindDeleteByView();
  if (deleteByView == nullptr) return RegDeleteKeyA(HKEY_LOCAL_MACHINE, path) == ERROR_SUCCESS;
  const LSTATUS in32 = deleteByView(HKEY_LOCAL_MACHINE, path, KEY_WOW64_32KEY, 0);
  const LSTATUS in64 = deleteByView(HKEY_LOCAL_MACHINE, path, KEY_WOW64_64KEY, 0);
  return in32 == ERROR_SUCCESS && in64 == ERROR_SUCCESS;
}

}  // namespace

TAMBLE_COMMAND(CheckReg64Bit) { PushString(IsWow64() ? "1" : "0"); }

TAMBLE_COMMAND(CheckKeyExistsHKLM64Bit) {
  const auto path = PopArgument();
  RegistryKey key;
  // A name that may have been cut is no proof of absence: like any failure other than that, it gives "1".
  PushString(IsWhole(path) && key.Open(HKEY_LOCAL_MACHINE, path, kQuery64) == kRegistryAbsent ? "0" : "1");
}

TAMBLE_COMMAND(WriteKeyHKLM64Bit) { PushString(WriteValue(HKEY_LOCAL_MACHINE, ValueKind::kString)); }
TAMBLE_COMMAND(WriteKeyHKCU64Bit) { PushString(WriteValue(HKEY_CURRENT_USER, ValueKind::kString)); }
TAMBLE_COMMAND(WriteKeyHKLM64BitDWORD) { PushString(WriteValue(HKEY_LOCAL_MACHINE, ValueKind::kNumber)); }
TAMBLE_COMMAND(WriteKeyHKCU64BitDWORD) { PushString(WriteValue(HKEY_CURRENT_USER, ValueKind::kNumber)); }

TAMBLE_COMMAND(ReadKeyHKLM64Bit) {
  const auto path = PopArgument();
  const auto name = PopArgument();
  RegistryKey key;
  if (!IsWhole(path) || key.Open(HKEY_LOCAL_MACHINE, path, kQuery64).Failed()) {
    return PushString("error - can't open key");
  }
  uint8_t area[kLargestValueRead] = {};
  DWORD type = REG_NONE;
  DWORD size = 0;
  // The misspelling is deliberate: scripts compare against it.
  if (!IsWhole(name) || key.Query(name.CString(), area, type, size).Failed()) {
    return PushString("error - coulnd't read from key.");
  }
  PushString(SplitAtChar(AsText(area), '\0').before);
}

TAMBLE_COMMAND(IncrementDWORDKey) {
  const auto path = PopArgument();
  const auto name = PopArgument();
  PushString(IncrementValue(path, name));
}

TAMBLE_COMMAND(DeleteKeyHKLM64Bit) {
  const auto path = PopArgument();
  PopArgument();  // Scripts pass a second text, which has no meaning.
  const auto deleteByView = FindDeleteByView();
  if (deleteByView == nullptr) return;
  const bool deleted =
      IsWhole(path) && deleteByView(HKEY_LOCAL_MACHINE, path.CString(), KEY_WOW64_64KEY, 0) == ERROR_SUCCESS;
  PushString(deleted ? "ok" : "error - failed to delete keys on 64 bit registry node");
}

TAMBLE_COMMAND(DeleteKeyHKLM) {
  const auto path = PopArgument();
  PushString(IsWhole(path) && DeleteKeyBothViews(path.CString()) ? "ok" : "error");
}

}  // namespace tamble
