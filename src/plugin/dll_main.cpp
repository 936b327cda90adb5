// An installer loads and frees the module around every command, so attaching is cheap and detaching leaves nothing.

#include "framework/platform/windows.h"

#include <objbase.h>

#include "crypto/platform/cng_api.h"
#include "net/http/wininet_api.h"
#include "net/proxy/winhttp_proxy_api.h"
#include "net/socket_library.h"

namespace tamble {
namespace {

HINSTANCE ModuleHandle = nullptr;

/// A library that is missing never refuses the load: whatever needs it fails later, with a status of its own.
void ProcessAttachInit() {
  WinInetApi::Load();
  WinHttpProxyApi::Load();
  SocketLibrary::Init(ModuleHandle);
  CngApi::LoadAll();
}

void ProcessDetachCleanup() {
  WinInetApi::Unload();
  SocketLibrary::Cleanup();
  CngApi::UnloadAll();
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, void* reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    ModuleHandle = module;
    CoInitialize(nullptr);  // Never undone: the installer's thread goes on using COM.
    ProcessAttachInit();
  } else if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
    // Otherwise the process is ending: its other threads are gone, and the libraries may have been shut down.
    ProcessDetachCleanup();
  }
  return TRUE;
}

}  // namespace tamble
