#pragma once

#include "crypto/platform/entry_point.h"
#include "net/winsock.h"

namespace tamble {

/// The process-wide side of the socket layer. Init and Cleanup may alternate any number of times; in between, the
/// rest is only read.
struct SocketLibrary {
  /// Registers the hidden window's class for `module`, starts Windows Sockets and binds the certificate and security
  /// libraries. A failure shows in StartupResult.
  static void Init(HINSTANCE module);
  static void Cleanup();

  static inline int32_t StartupResult = 0;
  /// The major version in the low byte, the minor in the high byte.
  static inline uint16_t Version = 0;
  /// Whether Schannel can offer application protocols, as it can from Windows 8.1.
  static inline bool HasPlatformAlpn = false;

  // The functions that the oldest systems lack.
  static inline EntryPoint<decltype(&::getaddrinfo), kFailed.Code()> getaddrinfo;
  static inline EntryPoint<decltype(&::freeaddrinfo)> freeaddrinfo;
  static inline EntryPoint<decltype(&::getnameinfo), kFailed.Code()> getnameinfo;
};

/// Ends a blocking Windows Sockets call that the host process has left running on this thread.
void CancelBlockingCall();

/// The major version of Windows, which decides the default sizes of socket buffers.
uint32_t GetWindowsMajorVersion();

bool IsWindows7OrLater();

}  // namespace tamble
