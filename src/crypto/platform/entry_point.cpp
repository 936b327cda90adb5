#include "crypto/platform/entry_point.h"

#include "framework/byte_buffer.h"

namespace tamble {
namespace {

/// By its bare name, a library would first be looked for beside the installer: in a downloads folder, which strangers
/// can fill.
HMODULE LoadSystemLibrary(const char* name) {
  char folder[MAX_PATH];
  const UINT length = GetSystemDirectoryA(folder, sizeof folder);
  ByteBuffer path;
  if (length == 0 || length >= sizeof folder || path.AssignAll({folder, '\\', name}).Failed()) return nullptr;
  return LoadLibraryExA(path.CString(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace

void BoundLibrary::Load() {
  if (module != nullptr) return;
  module = LoadSystemLibrary(name);
  bind(module);
}

void BoundLibrary::Unload() {
  bind(nullptr);
  if (module != nullptr) FreeLibrary(module);
  module = nullptr;
}

}  // namespace tamble
