#include "net/socket_library.h"

#include "crypto/platform/crypt32_api.h"
#include "crypto/platform/security_api.h"
#include "net/hidden_window.h"
#include "net/qos_api.h"

namespace tamble {
namespace {

constexpr WORD kWantedVersion = MAKEWORD(2, 2);

bool started = false;

constinit BoundLibrary winsock("ws2_32.dll", [](HMODULE library) {
  SocketLibrary::getaddrinfo.Bind(library, "getaddrinfo");
  SocketLibrary::freeaddrinfo.Bind(library, "freeaddrinfo");
  SocketLibrary::getnameinfo.Bind(library, "getnameinfo");
});

OSVERSIONINFOA WindowsVersion() {
  OSVERSIONINFOA version{.dwOSVersionInfoSize = sizeof(version)};
  GetVersionExA(&version);
  return version;
}

bool IsWindowsAtLeast(WORD majorAndMinor) {
  const OSVERSIONINFOA version = WindowsVersion();
  return version.dwPlatformId == VER_PLATFORM_WIN32_NT &&
         MAKEWORD(version.dwMinorVersion, version.dwMajorVersion) >= majorAndMinor;
}

/// GetVersionEx tells a program without a manifest that it runs on Windows 8 at most.
bool IsWindowsReallyAtLeast(WORD majorAndMinor) {
  EntryPoint<LONG(WINAPI*)(OSVERSIONINFOW*)> getVersion;
  getVersion.Bind(GetModuleHandleA("ntdll.dll"), "RtlGetVersion");
  OSVERSIONINFOW version{.dwOSVersionInfoSize = sizeof(version)};
  getVersion(&version);
  return MAKEWORD(version.dwMinorVersion, version.dwMajorVersion) >= majorAndMinor;
}

void LoadSecurityInterfaces() {
  Crypt32Api::Load();
  SecurityApi::Load();
  QosApi::Load();
  SocketLibrary::HasPlatformAlpn = IsWindowsReallyAtLeast(_WIN32_WINNT_WINBLUE);
}

}  // namespace

void SocketLibrary::Init(HINSTANCE module) {
  HiddenWindow::Register(module);
  winsock.Load();

  WSADATA data{};
  StartupResult = WSAStartup(kWantedVersion, &data);
  Version = data.wVersion;
  started = StartupResult == 0;

  LoadSecurityInterfaces();
}

void SocketLibrary::Cleanup() {
  // Without a start of our own, the clean-up would undo one of the host process.
  if (started) {
    CancelBlockingCall();
    WSACleanup();
    started = false;
  }
  HiddenWindow::Unregister();
  QosApi::Unload();
  SecurityApi::Unload();
  Crypt32Api::Unload();
  winsock.Unload();
}

void CancelBlockingCall() {
  if (WSAIsBlocking()) WSACancelBlockingCall();
}

uint32_t GetWindowsMajorVersion() { return WindowsVersion().dwMajorVersion; }

bool IsWindows7OrLater() { return IsWindowsAtLeast(_WIN32_WINNT_WIN7); }

}  // namespace tamble
