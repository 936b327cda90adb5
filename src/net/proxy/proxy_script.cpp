#include "net/proxy/proxy_script.h"

#include <atomic>

#include "framework/code_page.h"
#include "framework/wide_text.h"
#include "net/proxy/winhttp_proxy_api.h"

namespace tamble {
namespace {

using Api = WinHttpProxyApi;
using Kind = ProxyScriptAnswer::Kind;

constexpr int32_t kLookUpMillis = 5000;
constexpr int32_t kClosingMillis = 1000;

struct CloseWinHttpHandle {
  void operator()(HINTERNET handle) const { Api::WinHttpCloseHandle(handle); }
};
using WinHttpHandle = std::unique_ptr<void, CloseWinHttpHandle>;

ByteBuffer ToUtf8(const wchar_t* text) {
  ByteBuffer out;
  if (text == nullptr) return out;
  AssignFromWide(out, {reinterpret_cast<const uint8_t*>(text), wcslen(text) * sizeof(wchar_t)}, kUtf8CodePage).Ignore();
  return out;
}

void FreeTexts(std::initializer_list<wchar_t*> texts) {
  for (wchar_t* text : texts) {
    if (text != nullptr) GlobalFree(text);
  }
}

/// All that WinHTTP's thread touches. The caller and the resolver each hold it, and the last to let go frees it.
struct SharedLookUp {
  void Release() {
    if (--holders == 0) delete this;
  }

  ProxyScriptAnswer answer;
  /// Set after `answer`, which is not written again.
  std::atomic<bool> done = false;
  std::atomic<int> holders = 2;
};

ProxyScriptAnswer ReadResult(HINTERNET resolver) {
  ProxyScriptAnswer answer;
  WINHTTP_PROXY_RESULT result{};
  if (Api::WinHttpGetProxyResult(resolver, &result) != ERROR_SUCCESS) return answer;
  if (result.cEntries > 0) {
    const WINHTTP_PROXY_RESULT_ENTRY& entry = *result.pEntries;
    answer = {
        .kind = Kind::kEntry, .host = ToUtf8(entry.pwszProxy), .port = entry.ProxyPort, .scheme = entry.ProxyScheme};
    if (entry.ProxyScheme != 0) {
      answer.type = entry.ProxyScheme <= INTERNET_SCHEME_FTP ? FirewallType::kHttp : FirewallType::kSocks5;
    }
  }
  Api::WinHttpFreeProxyResult(&result);
  return answer;
}

void CALLBACK ProxyResultCallback(HINTERNET resolver, DWORD_PTR context, DWORD status, void* /*information*/,
                                  DWORD /*length*/) {
  auto* lookUp = reinterpret_cast<SharedLookUp*>(context);
  if (lookUp == nullptr) return;
  if (status == WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING) return lookUp->Release();
  if (status == WINHTTP_CALLBACK_STATUS_HANDLE_CREATED || lookUp->done) return;
  if (status == WINHTTP_CALLBACK_STATUS_GETPROXYFORURL_COMPLETE) lookUp->answer = ReadResult(resolver);
  lookUp->done = true;
}

/// An installer frees this module after each command, and the last callback must not find it gone.
void AwaitLastCallback(const SharedLookUp& lookUp) {
  Deadline end;
  end.Start(GetTickCount(), kClosingMillis);
  while (lookUp.holders > 1 && !end.HasPassed(GetTickCount())) Sleep(1);
  if (lookUp.holders == 1) return;
  HMODULE module = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                     reinterpret_cast<const char*>(ProxyResultCallback), &module);
}

ProxyScriptAnswer AwaitAnswer(SharedLookUp& lookUp, SocketBase& waiter) {
  Deadline end;
  end.Start(GetTickCount(), kLookUpMillis);
  waiter.StartDeadline();
  bool mayWait = true;
  while (!lookUp.done && mayWait) mayWait = waiter.DoEvents() && !end.HasPassed(GetTickCount());
  return lookUp.done ? std::move(lookUp.answer) : ProxyScriptAnswer{.kind = Kind::kTimedOut};
}

ProxyScriptAnswer AskResolver(WinHttpHandle resolver, const wchar_t* url, WINHTTP_AUTOPROXY_OPTIONS& options,
                              SocketBase& waiter) {
  constexpr DWORD kNotifications = WINHTTP_CALLBACK_FLAG_GETPROXYFORURL_COMPLETE | WINHTTP_CALLBACK_FLAG_REQUEST_ERROR |
                                   WINHTTP_CALLBACK_FLAG_HANDLES;
  auto record = MakeUnique<SharedLookUp>();
  if (!record || !Api::WinHttpSetStatusCallback) return {};
  Api::WinHttpSetStatusCallback(resolver.get(), ProxyResultCallback, kNotifications, 0);
  auto context = reinterpret_cast<DWORD_PTR>(record.get());
  // The look-up's context is promised only for its result; the closing callback gets the handle's own.
  Api::WinHttpSetOption(resolver.get(), WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context);
  if (Api::WinHttpGetProxyForUrlEx(resolver.get(), url, &options, context) != ERROR_IO_PENDING) {
    Api::WinHttpSetStatusCallback(resolver.get(), nullptr, kNotifications, 0);  // So the record is ours alone.
    return {};
  }

  SharedLookUp& lookUp = *record.release();
  ProxyScriptAnswer answer = AwaitAnswer(lookUp, waiter);
  resolver.reset();
  AwaitLastCallback(lookUp);
  lookUp.Release();
  return answer;
}

ProxyScriptAnswer AskAndBlock(HINTERNET session, const wchar_t* url, WINHTTP_AUTOPROXY_OPTIONS& options) {
  WINHTTP_PROXY_INFO info{};
  if (!Api::WinHttpGetProxyForUrl(session, url, &options, &info)) return {};
  ProxyScriptAnswer answer{.kind = Kind::kList};
  if (info.dwAccessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY) answer.list = ToUtf8(info.lpszProxy);
  FreeTexts({info.lpszProxy, info.lpszProxyBypass});
  return answer;
}

}  // namespace

ByteBuffer ReadProxyScriptUrl() {
  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
  if (!Api::WinHttpGetIEProxyConfigForCurrentUser(&config)) return {};
  ByteBuffer url = ToUtf8(config.lpszAutoConfigUrl);
  FreeTexts({config.lpszAutoConfigUrl, config.lpszProxy, config.lpszProxyBypass});
  return url;
}

ProxyScriptAnswer AskProxyScript(std::string_view scriptUrl, std::string_view url, SocketBase& waiter) {
  WideText wideScriptUrl, wideUrl;
  if (wideScriptUrl.SetAndWiden(scriptUrl, kUtf8CodePage).Failed() ||
      wideUrl.SetAndWiden(url, static_cast<uint32_t>(waiter.GetCodePage())).Failed()) {
    return {};
  }
  const WinHttpHandle session(
      Api::WinHttpOpen(L"", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, nullptr, nullptr, WINHTTP_FLAG_ASYNC));
  if (!session) return {};

  WINHTTP_AUTOPROXY_OPTIONS options{.dwFlags = WINHTTP_AUTOPROXY_CONFIG_URL,
                                    .lpszAutoConfigUrl = wideScriptUrl.CString()};
  HINTERNET resolver = nullptr;
  if (Api::WinHttpCreateProxyResolver(session.get(), &resolver) != ERROR_SUCCESS || resolver == nullptr) {
    return AskAndBlock(session.get(), wideUrl.CString(), options);
  }
  return AskResolver(WinHttpHandle(resolver), wideUrl.CString(), options, waiter);
}

}  // namespace tamble
