// A plug-in that loads the same system libraries as Tamble2.dll and does nothing else: the least that a command can
// cost. bench/command_cost.py compares the two.

#include "framework/platform/windows.h"

#include <iterator>

namespace {

constexpr const char* kLibraries[] = {"advapi32.dll", "ole32.dll",   "shell32.dll", "user32.dll",
                                      "ws2_32.dll",   "wininet.dll", "crypt32.dll", "secur32.dll",
                                      "qwave.dll",    "bcrypt.dll",  "ncrypt.dll"};
HMODULE loaded[std::size(kLibraries)];

}  // namespace

extern "C" __declspec(dllexport) void Clean(HWND, int, char*, void*, void*) {}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, void* reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    LoadLibraryA("winhttp.dll");  // Tamble2.dll does not free this one either.
    for (size_t i = 0; i < std::size(kLibraries); ++i) loaded[i] = LoadLibraryA(kLibraries[i]);
  } else if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
    for (size_t i = std::size(kLibraries); i-- > 0;) FreeLibrary(loaded[i]);
  }
  return TRUE;
}
