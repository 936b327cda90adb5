// What Wine's WinINet lacks or does differently, against a scripted one.

#include <deque>
#include <map>

#include "net/http/http.h"
#include "net/http/wininet_api.h"
#include "net/socket_library.h"
#include "support/fake_entry_point.h"

// After the other Windows headers.
#include <wininet.h>

namespace tamble {
namespace {

using Api = WinInetApi;
using Numbers = std::vector<DWORD>;

// The component follows redirects itself, so this is among the flags that a retry keeps.
constexpr DWORD kSecure = INTERNET_FLAG_SECURE | INTERNET_FLAG_KEEP_CONNECTION | INTERNET_FLAG_NO_AUTO_REDIRECT;
constexpr DWORD kUsual = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_UI | INTERNET_FLAG_PRAGMA_NOCACHE;

struct FakeWinInet : HttpEventSink {
  static inline FakeWinInet* self;

  FakeWinInet() {
    self = this;
    SocketLibrary::Init(GetModuleHandleA(nullptr));
    REQUIRE_OK(http.Reset());
    http.UseWinInet = true;
    http.eventSink = this;
  }
  ~FakeWinInet() {
    CHECK(openHandles == 0);
    CloseHandle(closed);
    SocketLibrary::Cleanup();
  }

  static HANDLE NewHandle() { return ++self->openHandles, self; }
  static bool TakeError(std::deque<DWORD>& errors) {
    if (errors.empty()) return false;
    SetLastError(errors.front());
    errors.pop_front();
    return true;
  }

  static HANDLE WINAPI Open(LPCSTR, DWORD access, LPCSTR, LPCSTR, DWORD) { return self->access = access, NewHandle(); }
  static Api::StatusCallback WINAPI SetCallback(HANDLE, Api::StatusCallback callback) {
    return std::exchange(self->callback, callback);
  }
  static HANDLE WINAPI Connect(HANDLE, LPCSTR, WORD, LPCSTR, LPCSTR, DWORD, DWORD, DWORD_PTR context) {
    for (const DWORD status : {60, 10, 200, 7}) {
      DWORD state = INTERNET_STATE_IDLE;
      self->callback(self, context, status, &state, sizeof state);
    }
    return NewHandle();
  }
  static HANDLE WINAPI OpenRequest(HANDLE, LPCSTR, LPCSTR, LPCSTR, LPCSTR, LPCSTR*, DWORD flags, DWORD_PTR) {
    self->requestFlags.push_back(flags);
    return TakeError(self->openErrors) ? nullptr : NewHandle();
  }
  static BOOL WINAPI QueryOption(HANDLE, DWORD option, void* value, DWORD*) {
    return *static_cast<DWORD*>(value) = self->Option(option), TRUE;
  }
  static BOOL WINAPI SetOption(HANDLE, DWORD option, const void* value, DWORD size) {
    return self->options[option].assign(static_cast<const char*>(value), size), TRUE;
  }
  static BOOL WINAPI Send(HANDLE, LPCSTR, DWORD, const void*, DWORD) { return !TakeError(self->sendErrors); }
  static BOOL WINAPI QueryInfo(HANDLE, DWORD, void* buffer, DWORD* size, DWORD*) {
    return memcpy(buffer, self->head.data(), *size = self->head.size()), TRUE;
  }
  /// Gives the body, and then fails, blocks until a handle is closed, or else reports the end.
  static BOOL WINAPI Read(HANDLE, void* buffer, DWORD size, DWORD* count) {
    *count = std::exchange(self->body, {}).copy(static_cast<char*>(buffer), size);
    if (*count == 0 && TakeError(self->readErrors)) return self->body = "hello", FALSE;
    if (*count > 0 || !self->blocks) return self->body = *count > 0 ? "" : "hello", TRUE;
    WaitForSingleObject(self->closed, INFINITE);
    return SetLastError(ERROR_INTERNET_OPERATION_CANCELLED), FALSE;
  }
  static BOOL WINAPI Close(HANDLE) { return InterlockedDecrement(&self->openHandles), SetEvent(self->closed); }

  DWORD Option(DWORD option) { return static_cast<DWORD>(LoadLE(AsBytes(options[option]))); }
  void OnSSLStatus(std::string_view text) override {
    CHECK(GetCurrentThreadId() == ownerId);
    statusTexts += std::string(text) + "|";
  }

  FakeEntryPoint<Api::InternetOpenA> open = Open;
  FakeEntryPoint<Api::InternetSetStatusCallback> setCallback = SetCallback;
  FakeEntryPoint<Api::InternetConnectA> connect = Connect;
  FakeEntryPoint<Api::HttpOpenRequestA> openRequest = OpenRequest;
  FakeEntryPoint<Api::InternetQueryOptionA> queryOption = QueryOption;
  FakeEntryPoint<Api::InternetSetOptionA> setOption = SetOption;
  FakeEntryPoint<Api::HttpSendRequestA> send = Send;
  FakeEntryPoint<Api::HttpQueryInfoA> queryInfo = QueryInfo;
  FakeEntryPoint<Api::InternetReadFile> read = Read;
  FakeEntryPoint<Api::InternetCloseHandle> close = Close;

  HTTP http;
  const DWORD ownerId = GetCurrentThreadId();
  const HANDLE closed = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  Api::StatusCallback callback = nullptr;
  LONG openHandles = 0;
  DWORD access = 0;
  std::deque<DWORD> openErrors, sendErrors, readErrors;
  std::string head{"HTTP/1.1 200 OK\0Content-Length: 5\0", 35};
  Numbers requestFlags;
  std::map<DWORD, std::string> options;
  std::string body = "hello";
  bool blocks = false;
  std::string statusTexts;
};

TEST_CASE_FIXTURE(FakeWinInet, "each bit of SSLSecurityFlags turns off only its own check in WinINet") {
  const std::pair<uint32_t, DWORD> cases[] = {{0, 0},        {0x2, 0x2000},   {0x4010, 0x100},     {0x20, 0x200},
                                              {0xF00, 0x80}, {0x40000000, 0}, {0x80000000, 0x1000}};
  for (const auto& [bits, flags] : cases) {
    options.clear();
    http.sslProvider.SSLSecurityFlags = static_cast<int32_t>(bits);
    CHECK_OK(http.Get("https://host/"));
    CHECK(requestFlags.back() == (kUsual | kSecure | flags));
    CHECK(Option(INTERNET_OPTION_SECURITY_FLAGS) == flags);
    CHECK(Option(INTERNET_OPTION_SECURITY_SELECT_CLIENT_CERT) == (bits == 0x40000000));
  }
}

TEST_CASE_FIXTURE(FakeWinInet, "WinINet is tried again only after the errors that allow it") {
  openErrors = {ERROR_INVALID_PARAMETER};
  CHECK_OK(http.Get("https://host/"));
  CHECK(requestFlags == Numbers{kUsual | kSecure, kSecure});
  CHECK(statusTexts == "Looking up the IP address|No network requests are being made by Wininet.|Unknown state.|");

  const struct {
    int32_t bits;
    std::deque<DWORD> errors;
    int32_t code;
    std::string_view text;
  } cases[] = {
      {0x40000000, {12044}, 0, ""},
      {0x10, {12045}, 0, ""},
      {0x10, {12045, 12045}, 12045, "Invalid Certification Authority."},
      {0x10, {12044}, 12044, "Internet Client Auth Cert Needed."},
      {0, {12045}, 12045, "Invalid Certification Authority."},
      {0, {5}, 5, "[5] (no description available)"},
      {0, {0}, 12004, "Internet Internal Error."},
  };
  for (const auto& [bits, errors, code, text] : cases) {
    http.sslProvider.SSLSecurityFlags = bits;
    sendErrors = errors;
    CHECK(http.Get("https://host/").Code() == code);
    CHECK(http.ErrorText() == text);
  }
  Api::InternetReadFile = nullptr;
  CHECK(http.Get("http://host/").Code() == 12004);
}

TEST_CASE_FIXTURE(FakeWinInet, "a read that fails in a chunked body is a cut one") {
  for (const auto& [framing, code] : {std::pair{"Transfer-Encoding: chunked", 164}, {"Content-Length: 5", 12030}}) {
    head = "HTTP/1.1 200 OK" + std::string(1, '\0') + framing + std::string(1, '\0');
    readErrors = {ERROR_INTERNET_CONNECTION_ABORTED};
    CHECK(http.Get("http://host/").Code() == code);
    CHECK(
        http.ErrorText().starts_with(code == 164 ? "Connection was closed before all chunked" : "Internet Connection"));
  }
}

TEST_CASE_FIXTURE(FakeWinInet, "a starred ProxyServer is the system's proxy with a login") {
  REQUIRE_OK(http.RunConfig("ProxyServer=*ann*se*cret"));
  CHECK_OK(http.Get("http://host/"));
  CHECK(access == INTERNET_OPEN_TYPE_PRECONFIG);
  CHECK(options[INTERNET_OPTION_PROXY_USERNAME] + " " + options[INTERNET_OPTION_PROXY_PASSWORD] == "ann se*cret");
}

TEST_CASE_FIXTURE(FakeWinInet, "a read that blocks is ended by the Timeout, or spared by ReadContentLength") {
  blocks = true;
  REQUIRE_OK(http.RunConfig("TimeoutInMilliseconds=True"));
  http.SetTimeout(300);
  CHECK(http.Get("http://host/") == kWaitFailed);
  CHECK(http.ErrorText() == "Timeout.");

  body = "hello, and more";
  http.SetTimeout(0);
  http.ReadContentLength = true;
  CHECK_OK(http.Get("http://host/"));
  CHECK(http.GetTransferredData() == "hello");
}

}  // namespace
}  // namespace tamble
