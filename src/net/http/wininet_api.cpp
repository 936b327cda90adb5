#include "net/http/wininet_api.h"

namespace tamble {

constinit BoundLibrary WinInetApi::boundLibrary("wininet.dll", [](HMODULE library) {
  TAMBLE_BIND_ENTRY_POINT(InternetOpenA)
  TAMBLE_BIND_ENTRY_POINT(InternetSetStatusCallback)
  TAMBLE_BIND_ENTRY_POINT(InternetConnectA)
  TAMBLE_BIND_ENTRY_POINT(HttpOpenRequestA)
  TAMBLE_BIND_ENTRY_POINT(InternetQueryOptionA)
  TAMBLE_BIND_ENTRY_POINT(InternetSetOptionA)
  TAMBLE_BIND_ENTRY_POINT(HttpAddRequestHeadersA)
  TAMBLE_BIND_ENTRY_POINT(HttpSendRequestA)
  TAMBLE_BIND_ENTRY_POINT(HttpQueryInfoA)
  TAMBLE_BIND_ENTRY_POINT(InternetReadFile)
  TAMBLE_BIND_ENTRY_POINT(InternetCloseHandle)
});

}  // namespace tamble
