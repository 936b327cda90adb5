// Prints the status of a URL, and the size of its body as it arrives.

#include <cstdio>

#include "crypto/platform/cng_api.h"
#include "net/http/http.h"
#include "net/http/wininet_api.h"
#include "net/proxy/winhttp_proxy_api.h"
#include "net/socket_library.h"

using namespace tamble;

namespace {

// HttpEventSink's destructor is protected, so that a component never deletes it: a program's sink is a subclass.
struct Progress final : HttpEventSink {
  void OnTransfer(TransferDirection direction, int64_t bytes, int32_t /*percent*/, std::string_view /*text*/) override {
    if (direction == TransferDirection::kResponse) std::printf("%lld bytes\n", static_cast<long long>(bytes));
  }
};

}  // namespace

int main(int count, char** arguments) {
  if (count != 2) return 2;
  WinInetApi::Load();
  WinHttpProxyApi::Load();
  SocketLibrary::Init(GetModuleHandleA(nullptr));
  CngApi::LoadAll();
  int result = 1;
  {
    Progress progress;
    HTTP http;
    http.eventSink = &progress;
    if (http.Reset().Ok() && http.Get(arguments[1]).Ok()) result = 0;
    std::printf("%d %.*s\n", http.StatusCode, static_cast<int>(http.ErrorText().size()), http.ErrorText().data());
  }
  CngApi::UnloadAll();
  SocketLibrary::Cleanup();
  WinInetApi::Unload();
  return result;
}
