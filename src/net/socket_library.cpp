#include "net/socket_library.h"

#include "net/hidden_window.h"

namespace tamble {
namespace {

constexpr WORD kWantedVersion = MAKEWORD(2, 2);

HMODULE winsockModule = nullptr;
bool started = false;

template <class Function>
void Bind(Function& function, const char* name) {
  const FARPROC address = winsockModule != nullptr ? GetProcAddress(winsockModule, name) : nullptr;
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(address));
}

void BindOptionalFunctions() {
  Bind(SocketLibrary::getaddrinfo, "getaddrinfo");
  Bind(SocketLibrary::freeaddrinfo, "freeaddrinfo");
  Bind(SocketLibrary::getnameinfo, "getnameinfo");
}

OSVERSIONINFOA WindowsVersion() {
  OSVERSIONINFOA version{.dwOSVersionInfoSize = sizeof(version)};
  GetVersionExA(&version);
  return version;
}

}  // namespace

void SocketLibrary::Init(HINSTANCE module) {
  HiddenWindow::Register(module);
  winsockModule = LoadLibraryA("ws2_32.dll");
  BindOptionalFunctions();

  WSADATA data{};
  StartupResult = WSAStartup(kWantedVersion, &data);
  Version = data.wVersion;
  started = StartupResult == 0;
}

void SocketLibrary::Cleanup() {
  // Without a start of our own, the clean-up would undo one of the host process.
  if (started) {
    CancelBlockingCall();
    WSACleanup();
    started = false;
  }
  HiddenWindow::Unregister();
  if (winsockModule != nullptr) FreeLibrary(winsockModule);
  winsockModule = nullptr;
  BindOptionalFunctions();
}

void CancelBlockingCall() {
  if (WSAIsBlocking()) WSACancelBlockingCall();
}

uint32_t GetWindowsMajorVersion() { return WindowsVersion().dwMajorVersion; }

bool IsWindows7OrLater() {
  const OSVERSIONINFOA version = WindowsVersion();
  return version.dwPlatformId == VER_PLATFORM_WIN32_NT &&
         MAKEWORD(version.dwMinorVersion, version.dwMajorVersion) >= _WIN32_WINNT_WIN7;
}

}  // namespace tamble
