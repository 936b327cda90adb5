// Commands that add an item to a list in a registry string, such as PATH, or remove one.

#include "framework/code_page.h"
#include "framework/platform/registry_key.h"
#include "plugin/command.h"
#include "plugin/list_item.h"

namespace tamble {
namespace {

constexpr const char* kSuccess = "OK";
constexpr const char* kNoMemory = "error - out of memory";

/// Null for an unknown name.
HKEY RootKeyFromName(std::string_view name) {
  const struct {
    std::string_view shortName;
    std::string_view longName;
    HKEY key;
  } roots[] = {
      {"HKCR", "HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},     {"HKLM", "HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
      {"HKCU", "HKEY_CURRENT_USER", HKEY_CURRENT_USER},     {"HKU", "HKEY_USERS", HKEY_USERS},
      {"HKCC", "HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
  };
  for (const auto& root : roots) {
    if (EqualsIgnoreCase(name, root.shortName) || EqualsIgnoreCase(name, root.longName)) return root.key;
  }
  return nullptr;
}

const char* ReadFailureText(Status status) {
  if (status == kRegistryAbsent) return kSuccess;
  if (status == kOutOfMemory) return kNoMemory;
  return status == kRegistryValueNotText ? "error - unsupported value type" : "error - couldn't read value";
}

enum class Edit { kAppend, kRemove };

const char* EditValue(const RegistryKey& key, std::string_view name, Edit edit, const ListItem& item) {
  RegistryText list;
  if (const Status read = key.ReadText(name, list); read.Failed()) return ReadFailureText(read);
  if (item.IsIn(list.utf8.Text()) == (edit == Edit::kAppend)) return kSuccess;
  const Status edited = edit == Edit::kAppend ? item.AppendTo(list.utf8) : item.RemoveFrom(list.utf8);
  if (edited.Failed()) return "error - couldn't change value";
  if (list.utf8.AppendByte('\0').Failed()) return kNoMemory;
  return key.WriteText(name, list).Ok() ? kSuccess : "error - couldn't set value";
}

const char* EditList(Edit edit, LetterCase letterCase) {
  const HKEY root = RootKeyFromName(PopArgument().Text());
  const auto path = PopArgument();
  const auto name = PopArgument();
  auto item = PopArgument();
  auto separator = PopArgument();
  if (item.IsEmpty()) return kSuccess;
  if (root == nullptr) return "error - couldn't find root key";
  if (!IsWhole(path)) return "error - couldn't open subkey";
  if (!IsWhole(name)) return "error - couldn't read value";
  // A cut item is another folder, which may be another's: adding it would grant it, removing it take it away.
  if (!IsWhole(item) || !IsWhole(separator)) return "error - couldn't change value";

  RegistryKey key;
  const Status opened = key.Open(root, path, KEY_ALL_ACCESS);
  if (opened.Failed()) return opened == kRegistryAbsent ? kSuccess : "error - couldn't open subkey";
  if (AssignAnsiAsUtf8(item, item.Text()).Failed() || AssignAnsiAsUtf8(separator, separator.Text()).Failed()) {
    return kNoMemory;
  }
  return EditValue(key, name.Text(), edit, {item.Text(), separator.Text(), letterCase});
}

void AddRegListItem(LetterCase letterCase) { PushString(EditList(Edit::kAppend, letterCase)); }
void RemoveRegListItem(LetterCase letterCase) { PushString(EditList(Edit::kRemove, letterCase)); }

}  // namespace

TAMBLE_COMMAND(AppendRegStr) { AddRegListItem(LetterCase::kMatters); }
TAMBLE_COMMAND(AppendRegStrNoCase) { AddRegListItem(LetterCase::kIgnored); }
TAMBLE_COMMAND(RemoveRegStr) { RemoveRegListItem(LetterCase::kMatters); }
TAMBLE_COMMAND(RemoveRegStrNoCase) { RemoveRegListItem(LetterCase::kIgnored); }

}  // namespace tamble
