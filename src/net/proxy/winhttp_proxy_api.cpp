#include "net/proxy/winhttp_proxy_api.h"

namespace tamble {

constinit BoundLibrary WinHttpProxyApi::boundLibrary("winhttp.dll", [](HMODULE library) {
  TAMBLE_BIND_ENTRY_POINT(WinHttpGetIEProxyConfigForCurrentUser)
  TAMBLE_BIND_ENTRY_POINT(WinHttpOpen)
  TAMBLE_BIND_ENTRY_POINT(WinHttpCloseHandle)
  TAMBLE_BIND_ENTRY_POINT(WinHttpGetProxyForUrl)
  TAMBLE_BIND_ENTRY_POINT(WinHttpSetStatusCallback)
  TAMBLE_BIND_ENTRY_POINT(WinHttpSetOption)
  TAMBLE_BIND_ENTRY_POINT(WinHttpCreateProxyResolver)
  TAMBLE_BIND_ENTRY_POINT(WinHttpGetProxyForUrlEx)
  TAMBLE_BIND_ENTRY_POINT(WinHttpGetProxyResult)
  TAMBLE_BIND_ENTRY_POINT(WinHttpFreeProxyResult)
});

}  // namespace tamble
