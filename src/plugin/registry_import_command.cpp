// RegImport: keys and string values from text in a subset of the REGEDIT4 form.

#include "framework/line_buffer.h"
#include "framework/platform/registry_key.h"
#include "plugin/command.h"

namespace tamble {
namespace {

constexpr size_t kImportTextSize = 4096;

/// The text without one double quote at its start and one at its end, as far as it has them.
std::string_view Unquoted(std::string_view text) {
  if (text.starts_with('"')) text.remove_prefix(1);
  if (text.ends_with('"')) text.remove_suffix(1);
  return text;
}

/// Null for a root that cannot be imported.
HKEY SectionRoot(std::string_view name) {
  if (name == "HKEY_LOCAL_MACHINE") return HKEY_LOCAL_MACHINE;
  if (name == "HKEY_CURRENT_USER") return HKEY_CURRENT_USER;
  if (name == "HKEY_CLASSES_ROOT") return HKEY_CLASSES_ROOT;
  return name == "HKEY_USERS" ? HKEY_USERS : nullptr;
}

/// Writes lines to the registry as they come. A malformed one is kFailed.
class Importer {
 public:
  bool HasSeenHeader() const { return seenHeader; }

  Status ImportLine(std::string_view line) {
    if (line.empty()) return kOk;
    if (line == "REGEDIT4") {
      seenHeader = true;
      return kOk;
    }
    if (!seenHeader) return kFailed;
    if (line.starts_with('[')) return line.ends_with(']') ? OpenSection(line.substr(1, line.size() - 2)) : kFailed;

    const auto [name, text, hasEquals] = SplitAtChar(line, '=');
    if (!hasEquals) return kFailed;
    if (line.starts_with('@')) return name == "@" ? SetValue("", Unquoted(text)) : kFailed;
    return SetValue(Unquoted(name), Unquoted(text));
  }

 private:
  Status OpenSection(std::string_view section) {
    const auto [rootName, subkey, hasSubkey] = SplitAtChar(section, '\\');
    const HKEY root = SectionRoot(rootName);
    if (root == nullptr || !hasSubkey) return kFailed;
    ByteBuffer path;
    TRY(path.AssignString(subkey));
    key64.Close();
    TRY(key.Create(root, path, MAXIMUM_ALLOWED));
    return root == HKEY_LOCAL_MACHINE && IsWow64() ? key64.Create(root, path, KEY_ALL_ACCESS | KEY_WOW64_64KEY) : kOk;
  }

  Status SetValue(std::string_view name, std::string_view text) const {
    ByteBuffer terminatedName;
    ByteBuffer terminatedText;
    TRY(terminatedName.AssignString(name));
    TRY(terminatedText.AssignString(text));
    TRY(key.SetString(terminatedName.CString(), terminatedText));
    return key64.IsOpen() ? key64.SetString(terminatedName.CString(), terminatedText) : kOk;
  }

  bool seenHeader = false;
  RegistryKey key;
  RegistryKey key64;  // The same key in the 64-bit view, where the two differ.
};

/// Stops at the first failure, and leaves written what came before it.
Status ImportRegistryText(std::string_view text) {
  LineBuffer lines;
  TRY(lines.Allocate(kImportTextSize));
  lines.SetLineMode(true);
  if (!lines.Write(AsBytes(text))) return kFailed;

  Importer importer;
  while (const auto line = lines.ReadLine()) TRY(importer.ImportLine(AsText(*line)));
  // A text cut just after a line break looks whole, but the lines after the cut are missing all the same.
  if (MayHaveBeenCut(text.size(), kImportTextSize)) return kFailed;
  if (const auto unendedLine = lines.TakeData()) TRY(importer.ImportLine(AsText(*unendedLine)));
  return importer.HasSeenHeader() ? kOk : kFailed;
}

}  // namespace

TAMBLE_COMMAND(RegImport) {
  PushString(ImportRegistryText(PopArgument<kImportTextSize>().Text()).Ok() ? "OK" : "error");
}

}  // namespace tamble
