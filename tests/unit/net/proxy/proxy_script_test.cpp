// Wine has no proxy resolver, so a scripted one answers here, from a thread of its own as that of Windows does.

#include "net/http/http.h"
#include "net/proxy/winhttp_proxy_api.h"
#include "net/socket_library.h"
#include "support/fake_entry_point.h"

namespace tamble {
namespace {

using Api = WinHttpProxyApi;

struct Script {
  DWORD startResult = ERROR_IO_PENDING;
  DWORD status = WINHTTP_CALLBACK_STATUS_GETPROXYFORURL_COMPLETE;
  INTERNET_SCHEME scheme = INTERNET_SCHEME_HTTP;
  /// The answer comes only while the resolver is being closed.
  bool late = false;
};

struct FakeWinHttp : HttpEventSink {
  static inline FakeWinHttp* self;
  static inline int session, resolver;

  FakeWinHttp() {
    self = this;
    SocketLibrary::Init(GetModuleHandleA(nullptr));
  }
  ~FakeWinHttp() { SocketLibrary::Cleanup(); }

  /// The look-up's context is promised only for its result. A handle that closes has the one that was set on it.
  static void Notify(DWORD status) {
    const DWORD_PTR context = status == WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING ? self->handleContext : self->context;
    if (self->callback != nullptr) self->callback(&resolver, context, status, nullptr, 0);
  }
  static DWORD WINAPI Work(void* /*unused*/) {
    if (!self->script.late) Notify(self->script.status);
    WaitForSingleObject(self->closed, INFINITE);
    if (self->script.late) Notify(self->script.status);
    self->closingWasTold = true;
    Notify(WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING);
    return 0;
  }

  static BOOL WINAPI GetConfig(WINHTTP_CURRENT_USER_IE_PROXY_CONFIG* config) {
    config->lpszAutoConfigUrl = wcscpy(static_cast<wchar_t*>(GlobalAlloc(GPTR, 64)), L"http://bob:word@script/");
    return TRUE;
  }
  static HINTERNET WINAPI Open(LPCWSTR, DWORD, LPCWSTR, LPCWSTR, DWORD) { return &session; }
  static DWORD WINAPI CreateResolver(HINTERNET, HINTERNET* out) { return *out = &resolver, 0; }
  static WINHTTP_STATUS_CALLBACK WINAPI SetCallback(HINTERNET, WINHTTP_STATUS_CALLBACK callback, DWORD, DWORD_PTR) {
    return std::exchange(self->callback, callback);
  }
  static BOOL WINAPI SetOption(HINTERNET handle, DWORD option, void* value, DWORD size) {
    CHECK((handle == &resolver && option == WINHTTP_OPTION_CONTEXT_VALUE && size == sizeof(DWORD_PTR)));
    return self->handleContext = *static_cast<DWORD_PTR*>(value), TRUE;
  }
  static DWORD WINAPI Start(HINTERNET, PCWSTR url, WINHTTP_AUTOPROXY_OPTIONS* options, DWORD_PTR context) {
    CHECK(std::wstring(url) + L" " + options->lpszAutoConfigUrl == L"http://host:81/path http://bob:word@script/");
    self->context = context;
    if (self->script.startResult == ERROR_IO_PENDING)
      self->thread = CreateThread(nullptr, 0, Work, nullptr, 0, nullptr);
    return self->script.startResult;
  }
  static DWORD WINAPI GetResult(HINTERNET, WINHTTP_PROXY_RESULT* result) {
    static wchar_t name[] = L"127.0.0.2";
    const INTERNET_SCHEME scheme = self->script.scheme;
    *result = {1, new WINHTTP_PROXY_RESULT_ENTRY{scheme != 0, FALSE, scheme, scheme != 0 ? name : nullptr, 8080}};
    ++self->unfreedResults;
    return 0;
  }
  static void WINAPI FreeResult(WINHTTP_PROXY_RESULT* result) {
    delete result->pEntries;
    --self->unfreedResults;
  }
  static BOOL WINAPI Close(HINTERNET handle) {
    self->closes += handle == &resolver ? "resolver " : "session";
    return handle != &resolver || SetEvent(self->closed);
  }

  void OnLog(int32_t /*level*/, std::string_view message, std::string_view /*type*/) override { lastLine = message; }

  /// The firewall's type and port after a new URL, where they were SOCKS 4 and 1 before.
  std::string LookUp(const Script& next) {
    script = next;
    closes.clear();
    closingWasTold = false;
    closed = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HTTP http;
    REQUIRE_OK(http.Reset());
    http.eventSink = this;
    http.SetTimeout(1);
    for (const char* setting : {"FirewallAutoDetect=True", "FirewallType=2", "FirewallPort=1"}) {
      REQUIRE_OK(http.RunConfig(setting));
    }
    REQUIRE_OK(http.SetURL("http://ann:secret@host:81/path"));

    CHECK(closes == "resolver session");
    CHECK(unfreedResults == 0);
    CHECK(closingWasTold == (thread != nullptr));
    CHECK(handleContext == context);
    if (thread != nullptr) WaitForSingleObject(thread, INFINITE);
    CloseHandle(std::exchange(thread, nullptr));
    CloseHandle(closed);
    return std::to_string(static_cast<int>(http.firewall.Type())) + " " + std::to_string(http.firewall.Port());
  }

  FakeEntryPoint<Api::WinHttpGetIEProxyConfigForCurrentUser> getConfig = GetConfig;
  FakeEntryPoint<Api::WinHttpOpen> open = Open;
  FakeEntryPoint<Api::WinHttpCreateProxyResolver> createResolver = CreateResolver;
  FakeEntryPoint<Api::WinHttpSetStatusCallback> setCallback = SetCallback;
  FakeEntryPoint<Api::WinHttpSetOption> setOption = SetOption;
  FakeEntryPoint<Api::WinHttpGetProxyForUrlEx> start = Start;
  FakeEntryPoint<Api::WinHttpGetProxyResult> getResult = GetResult;
  FakeEntryPoint<Api::WinHttpFreeProxyResult> freeResult = FreeResult;
  FakeEntryPoint<Api::WinHttpCloseHandle> close = Close;

  Script script;
  WINHTTP_STATUS_CALLBACK callback = nullptr;
  DWORD_PTR context = 0;
  DWORD_PTR handleContext = 0;
  HANDLE thread = nullptr;
  HANDLE closed = nullptr;
  bool closingWasTold = false;
  int unfreedResults = 0;
  std::string closes;
  std::string lastLine;
};

TEST_CASE_FIXTURE(FakeWinHttp, "the resolver's answer becomes the firewall") {
  CHECK(LookUp({}) == "1 8080");
  CHECK(lastLine == R"(Found proxy for "http://host:81/path". Proxy server: 127.0.0.2:8080, type:1.)");
  CHECK(LookUp({.scheme = INTERNET_SCHEME_SOCKS}) == "3 8080");
  CHECK(LookUp({.scheme = 0}) == "0 0");
}

TEST_CASE_FIXTURE(FakeWinHttp, "a look-up that fails, or answers too late, changes nothing") {
  CHECK(LookUp({.status = WINHTTP_CALLBACK_STATUS_REQUEST_ERROR}) == "2 1");
  CHECK(LookUp({.startResult = ERROR_WINHTTP_INVALID_URL}) == "2 1");
  CHECK(lastLine == "System AutoConfigURL: http://bob:******@script/");
  CHECK(LookUp({.late = true}) == "2 1");
  CHECK(lastLine == "Error: PACURL timeout");
}

}  // namespace
}  // namespace tamble
