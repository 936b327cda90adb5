// An installer loads and frees the module around every command, so attaching is cheap and detaching leaves nothing.

#include "framework/platform/windows.h"

#include <objbase.h>

#include "crypto/platform/cng_api.h"

namespace tamble {
namespace {

HINSTANCE ModuleHandle = nullptr;

/// A library that is missing never refuses the load: whatever needs it fails later, with a status of its own.
void ProcessAttachInit() { CngApi::LoadAll(); }

void ProcessDetachCleanup() { CngApi::UnloadAll(); }

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, void*) {
  if (reason == DLL_PROCESS_ATTACH) {
    ModuleHandle = module;
    CoInitialize(nullptr);  // Never undone: the installer's thread goes on using COM.
    ProcessAttachInit();
  } else if (reason == DLL_PROCESS_DETACH) {
    ProcessDetachCleanup();
  }
  return TRUE;
}

}  // namespace tamble
