#pragma once

#include "crypto/platform/entry_point.h"

// It cannot share a file with wininet.h.
#include <winhttp.h>

namespace tamble {

/// The functions of winhttp.dll that find proxies. The library stays loaded, as its threads may outlive a look-up.
struct WinHttpProxyApi {
  static void Load() { boundLibrary.Load(); }

  static inline EntryPoint<decltype(&::WinHttpGetIEProxyConfigForCurrentUser)> WinHttpGetIEProxyConfigForCurrentUser;
  static inline EntryPoint<decltype(&::WinHttpOpen)> WinHttpOpen;
  static inline EntryPoint<decltype(&::WinHttpCloseHandle)> WinHttpCloseHandle;
  static inline EntryPoint<decltype(&::WinHttpGetProxyForUrl)> WinHttpGetProxyForUrl;
  static inline EntryPoint<decltype(&::WinHttpSetStatusCallback)> WinHttpSetStatusCallback;
  static inline EntryPoint<decltype(&::WinHttpSetOption)> WinHttpSetOption;

  // From Windows 8.
  static inline EntryPoint<decltype(&::WinHttpCreateProxyResolver), ERROR_PROC_NOT_FOUND> WinHttpCreateProxyResolver;
  static inline EntryPoint<decltype(&::WinHttpGetProxyForUrlEx), ERROR_PROC_NOT_FOUND> WinHttpGetProxyForUrlEx;
  static inline EntryPoint<decltype(&::WinHttpGetProxyResult), ERROR_PROC_NOT_FOUND> WinHttpGetProxyResult;
  static inline EntryPoint<decltype(&::WinHttpFreeProxyResult)> WinHttpFreeProxyResult;

 private:
  static BoundLibrary boundLibrary;
};

}  // namespace tamble
