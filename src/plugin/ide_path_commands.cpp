// Commands that register a library's folders with Delphi and C++Builder. They push nothing, so failures are silent.

#include "framework/code_page.h"
#include "framework/path.h"
#include "framework/platform/registry_key.h"
#include "plugin/command.h"
#include "plugin/list_item.h"

namespace tamble {
namespace {

constexpr std::string_view kSeparator = ";";
constexpr std::string_view kSearchPath = "Search Path";
constexpr std::string_view kDelphiPlatforms[] = {"Win32", "Win64", "Linux64", "OSX64", "OSXARM64"};

/// One folder in one of C++Builder's lists. Folders lie below the installation folder; those other than the include
/// folder are the library's name with a suffix.
struct CppPath {
  std::string_view platform;
  std::string_view value;
  const char* librarySuffix;           // Null for the include folder.
  const char* neededSuffix = nullptr;  // The library folder that must be on disk for the entry to be added.
  bool onlyRemoved = false;
};

constexpr const char* kInclude = nullptr;
constexpr CppPath kCppPaths[] = {
    {"Win32", "IncludePath", kInclude},
    {"Win32", "LibraryPath", ""},
    {.platform = "Win32", .value = "LibraryPath", .librarySuffix = "c", .onlyRemoved = true},
    {"Win32", "LibraryPath_Clang32", "c", "c"},
    {"Win32", "IncludePath_Clang32", kInclude, "c"},
    {"Win64", "IncludePath", kInclude},
    {"Win64", "LibraryPath", "x64"},
    {"Win64x", "IncludePath", kInclude},
    {"Win64x", "LibraryPath", "x64x", "x64x"},
};

Status OpenIdeKey(TextPieces path, REGSAM access, RegistryKey& key) {
  ByteBuffer joined;
  TRY(joined.AssignAll(path));
  return key.Open(HKEY_CURRENT_USER, joined, access);
}

bool IdeKeyExists(TextPieces path) {
  RegistryKey key;
  return OpenIdeKey(path, KEY_QUERY_VALUE, key).Ok();
}

/// A missing value leaves `list` as it is, and is no failure.
Status IdeReadString(TextPieces path, std::string_view name, RegistryText& list) {
  RegistryKey key;
  TRY(OpenIdeKey(path, KEY_READ, key));
  const Status status = key.ReadText(name, list);
  return status == kRegistryAbsent ? kOk : status;
}

Status IdeWriteString(TextPieces path, std::string_view name, const RegistryText& list) {
  RegistryKey key;
  TRY(OpenIdeKey(path, KEY_WRITE, key));
  return key.WriteText(name, list);
}

bool IdePathExists(TextPieces path) {
  ByteBuffer joined;
  return joined.AssignAll(path).Ok() && PathExists(joined.Text(), kAnsiCodePage);
}

/// Takes out the folder alone, and then tidies the separators: all but a leading one, which deliberately stays.
Status RemoveFolder(std::string_view folder, ByteBufferBase& list) {
  const ListItem item{Trimmed(folder, kSeparator), kSeparator};
  while (!item.text.empty() && item.IsIn(list.Text())) TRY(list.Erase(item.FindIn(list.Text()), item.text.size()));
  TRY(list.ReplaceAllText(";;", kSeparator));
  list.TrimTrailing(';');
  return kOk;
}

enum class Edit { kAdd, kRemove, kRemoveEvenFromEmpty };

Status EditIdeList(Edit edit, TextPieces path, std::string_view name, TextPieces ansiFolder) {
  ByteBuffer folder;
  TRY(folder.AssignAll(ansiFolder));
  if (folder.IsEmpty()) return kOk;
  TRY(AssignAnsiAsUtf8(folder, folder.Text()));

  RegistryText list;
  TRY(IdeReadString(path, name, list));
  if (edit == Edit::kAdd) {
    if (ListItem{folder.Text(), kSeparator}.IsIn(list.utf8.Text())) return kOk;
    TRY(list.utf8.AppendAll({list.utf8.IsEmpty() ? "" : kSeparator, folder}));
  } else {
    if (list.utf8.IsEmpty() && edit == Edit::kRemove) return kOk;
    TRY(RemoveFolder(folder.Text(), list.utf8));
  }
  return IdeWriteString(path, name, list);
}

void EditDelphiPaths(Edit edit) {
  const auto environment = PopArgument();
  const auto folder = PopArgument();
  if (!IsWhole(environment) || !IsWhole(folder)) return;
  if (IdeKeyExists({environment, "\\Library\\Win32"})) {
    for (const std::string_view platform : kDelphiPlatforms) {
      EditIdeList(edit, {environment, "\\Library\\", platform}, kSearchPath, {folder}).Ignore();
    }
  } else {  // Older versions have one list for their one platform.
    const Edit oldEdit = edit == Edit::kRemove ? Edit::kRemoveEvenFromEmpty : edit;
    EditIdeList(oldEdit, {environment, "\\Library"}, kSearchPath, {folder}).Ignore();
  }
}

void EditCppPaths(Edit edit) {
  const auto environment = PopArgument();
  const auto library = PopArgument();
  const auto home = PopArgument();
  if (!IsWhole(environment) || !IsWhole(library) || !IsWhole(home)) return;
  for (const CppPath& entry : kCppPaths) {
    if (edit == Edit::kAdd) {
      if (entry.onlyRemoved) continue;
      if (entry.neededSuffix != nullptr && !IdePathExists({home, '\\', library, entry.neededSuffix})) continue;
    }
    const std::string_view stem = entry.librarySuffix == kInclude ? "include" : library.Text();
    EditIdeList(edit, {environment, "\\C++\\Paths\\", entry.platform}, entry.value,
                {home, '\\', stem, entry.librarySuffix})
        .Ignore();
  }
}

}  // namespace

TAMBLE_COMMAND(AddDelphiPath) { EditDelphiPaths(Edit::kAdd); }
TAMBLE_COMMAND(DeleteDelphiPath) { EditDelphiPaths(Edit::kRemove); }
TAMBLE_COMMAND(AddBcbPath) { EditCppPaths(Edit::kAdd); }
TAMBLE_COMMAND(DeleteBcbPath) { EditCppPaths(Edit::kRemove); }

}  // namespace tamble
