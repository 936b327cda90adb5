#include "net/http/wininet_transfer.h"

#include <objbase.h>
#include <wininet.h>

#include "net/http/wininet_api.h"
#include "net/http/wininet_texts.h"
#include "net/net_status.h"

namespace tamble {
namespace {

using Api = WinInetApi;

constexpr size_t kFirstHeadSize = 4000;
constexpr size_t kReadSize = 2000;
constexpr int32_t kCancelWaitMillis = 20;

constexpr uint32_t kAllowUnknownAuthority = 0x10;
constexpr uint32_t kNoClientCertificate = 0x40000000;

struct SecurityRule {
  /// Any of these bits of `SSLSecurityFlags`.
  uint32_t bits;
  DWORD flag;
};

constexpr SecurityRule kSecurityRules[] = {
    {0x00000007, SECURITY_FLAG_IGNORE_CERT_DATE_INVALID}, {0x0000C010, SECURITY_FLAG_IGNORE_UNKNOWN_CA},
    {0x00000020, SECURITY_FLAG_IGNORE_WRONG_USAGE},       {0x00000F00, SECURITY_FLAG_IGNORE_REVOCATION},
    {0x80000000, SECURITY_FLAG_IGNORE_CERT_CN_INVALID},
};

DWORD SecurityFlagsFor(uint32_t bits) {
  DWORD flags = 0;
  for (const SecurityRule& rule : kSecurityRules) {
    if ((bits & rule.bits) != 0) flags |= rule.flag;
  }
  return flags;
}

const char* OrNull(const ByteBufferBase& text) { return text.IsEmpty() ? nullptr : text.CString(); }

}  // namespace

// The owner's thread.

WinInetTransfer::~WinInetTransfer() {
  if (thread == nullptr) return;
  cancelled = true;
  // Closing its handles is the only way to make a blocked call return. WinINet may wait for a callback in closing,
  // so the worker is first let out of any.
  while (pendingCall != nullptr) Serve(kCancelWaitMillis);
  CloseWinInetHandles();
  while (!Serve(kCancelWaitMillis)) continue;
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
}

Status WinInetTransfer::Start() {
  if (window == nullptr) return Status(ERROR_INVALID_WINDOW_HANDLE);
  thread = CreateThread(nullptr, 0, WinInetWorkerMain, this, 0, nullptr);
  return thread != nullptr ? kOk : Status(static_cast<int32_t>(GetLastError()));
}

// The message carries no pointer, as any program on the desktop could send it.
void WinInetTransfer::RunPendingCall() {
  Call* call = pendingCall.exchange(nullptr);
  if (call == nullptr || cancelled) return;
  const Status result = call->run(call->function);
  if (result == kWaitFailed) cancelled = true;
  call->result = result;
}

bool WinInetTransfer::Serve(int32_t waitMillis) {
  if (waitMillis > 0) MsgWaitForMultipleObjects(1, &thread, FALSE, waitMillis, QS_SENDMESSAGE);
  MSG message;
  PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  return done;
}

// Either thread.

void WinInetTransfer::CloseWinInetHandles() {
  for (std::atomic<HANDLE>* slot : {&requestHandle, &connectionHandle, &internetHandle}) {
    if (HANDLE handle = slot->exchange(nullptr)) Api::InternetCloseHandle(handle);
  }
}

// The worker.

DWORD WinInetTransfer::WinInetWorkerMain(void* transfer) {
  auto& self = *static_cast<WinInetTransfer*>(transfer);
  self.workerId = GetCurrentThreadId();
  const bool hasCom = SUCCEEDED(CoInitialize(nullptr));
  self.outcome = self.Run();
  self.CloseWinInetHandles();
  if (hasCom) CoUninitialize();
  self.done = true;
  PostMessageA(self.window, WM_NULL, 0, 0);  // Ends the owner's wait cycle.
  return static_cast<DWORD>(self.outcome.Code());
}

template <class Function>
Status WinInetTransfer::OnOwnersThread(Function function) {
  const DWORD error = GetLastError();
  Call call{[](void* held) { return (*static_cast<Function*>(held))(); }, &function, kWaitFailed};
  pendingCall = &call;
  // In this order, an owner that cancels either finds the call or is not sent it.
  if (!cancelled) SendMessageA(window, kWorkerMessage, 0, 0);
  pendingCall = nullptr;
  SetLastError(error);
  return call.result;
}

void WinInetTransfer::WinInetStatusCallback(HANDLE /*handle*/, DWORD_PTR context, DWORD status, void* information,
                                            DWORD length) {
  const ByteView bytes(static_cast<const uint8_t*>(information), information != nullptr ? length : 0);
  const std::string_view text = WinInetStatusText(status, bytes);
  auto* self = reinterpret_cast<WinInetTransfer*>(context);
  if (text.empty() || self == nullptr || self->workerId != GetCurrentThreadId()) return;
  self->OnOwnersThread([&] { return self->listener.OnStatusText(text); }).Ignore();
}

/// The outcome of a call. It leaves the system's error clear, as a missing function sets none.
Status WinInetTransfer::Check(bool succeeded) {
  const DWORD error = GetLastError();
  SetLastError(ERROR_SUCCESS);
  failedInSystem = !succeeded && !cancelled;
  if (failedInSystem) return Status(static_cast<int32_t>(error != 0 ? error : ERROR_INTERNET_INTERNAL_ERROR));
  return cancelled ? kWaitFailed : kOk;
}

Status WinInetTransfer::Run() {
  SetLastError(ERROR_SUCCESS);
  TRY(Connect());
  TRY(OpenRequest());
  TRY(AddHeaders(request.headers, 0));
  TRY(AddHeaders(request.otherHeaders, HTTP_ADDREQ_FLAG_ADD | HTTP_ADDREQ_FLAG_REPLACE));
  SetTextOption(INTERNET_OPTION_PROXY_USERNAME, request.proxyUser);
  SetTextOption(INTERNET_OPTION_PROXY_PASSWORD, request.proxyPassword);
  TRY(Send());
  TRY(OnOwnersThread([&] { return listener.OnRequestSent(); }));
  int64_t contentLength = 0;
  TRY(ReadHead(contentLength));
  return ReadBody(request.readsContentLength && contentLength > 0 ? contentLength : INT64_MAX);
}

Status WinInetTransfer::Connect() {
  DWORD access = request.namedProxy.IsEmpty() ? INTERNET_OPEN_TYPE_DIRECT : INTERNET_OPEN_TYPE_PROXY;
  if (request.usesSystemProxy) access = INTERNET_OPEN_TYPE_PRECONFIG;
  internetHandle = Api::InternetOpenA(request.userAgent.CString(), access, OrNull(request.namedProxy), nullptr, 0);
  TRY(Check(internetHandle != nullptr));
  Api::InternetSetStatusCallback(internetHandle, WinInetStatusCallback);
  connectionHandle = Api::InternetConnectA(
      internetHandle, request.URLServer.CString(), static_cast<WORD>(request.URLPort), OrNull(request.user),
      OrNull(request.password), INTERNET_SERVICE_HTTP, 0, reinterpret_cast<DWORD_PTR>(this));
  return Check(connectionHandle != nullptr);
}

Status WinInetTransfer::OpenRequest() {
  const auto open = [this](DWORD flags) {
    const char* types[] = {request.accept.CString(), nullptr};
    requestHandle = Api::HttpOpenRequestA(
        connectionHandle, request.verb.CString(), request.URLPath.CString(), request.version, OrNull(request.referer),
        request.accept.IsEmpty() ? nullptr : types, flags, reinterpret_cast<DWORD_PTR>(this));
    return Check(requestHandle != nullptr);
  };
  // WinINet would carry the login and the caller's headers to wherever a redirect leads, so the component follows
  // redirects itself, by its own rules.
  const DWORD essential =
      INTERNET_FLAG_NO_AUTO_REDIRECT | (request.IsHttps() ? INTERNET_FLAG_SECURE | INTERNET_FLAG_KEEP_CONNECTION : 0);
  const DWORD security = request.IsHttps() ? SecurityFlagsFor(request.securityFlags) : 0;
  const Status status =
      open(essential | security | INTERNET_FLAG_RELOAD | INTERNET_FLAG_KEEP_CONNECTION | INTERNET_FLAG_NO_UI |
           INTERNET_FLAG_PRAGMA_NOCACHE | (request.usesCookies ? 0 : INTERNET_FLAG_NO_COOKIES));
  TRY(status == Status(ERROR_INVALID_PARAMETER) ? open(essential) : status);

  if (security != 0) SetWinInetOption(INTERNET_OPTION_SECURITY_FLAGS, security);
  if (request.IsHttps() && (request.securityFlags & kNoClientCertificate) != 0) OfferNoClientCertificate();
  return kOk;
}

/// Adds bits to an option of the request.
void WinInetTransfer::SetWinInetOption(DWORD option, DWORD bits) {
  DWORD value = 0;
  DWORD size = sizeof value;
  Api::InternetQueryOptionA(requestHandle, option, &value, &size);
  value |= bits;
  Api::InternetSetOptionA(requestHandle, option, &value, sizeof value);
}

void WinInetTransfer::OfferNoClientCertificate() { SetWinInetOption(INTERNET_OPTION_SECURITY_SELECT_CLIENT_CERT, 1); }

Status WinInetTransfer::AddHeaders(const ByteBufferBase& lines, DWORD modifiers) {
  if (lines.IsEmpty()) return kOk;
  return Check(Api::HttpAddRequestHeadersA(requestHandle, lines.CString(), lines.Length(), modifiers));
}

void WinInetTransfer::SetTextOption(DWORD option, const ByteBufferBase& text) {
  if (!text.IsEmpty()) Api::InternetSetOptionA(requestHandle, option, text.CString(), text.Length());
}

Status WinInetTransfer::Send() {
  const auto send = [this] {
    return Check(Api::HttpSendRequestA(requestHandle, nullptr, 0, OrNull(request.body), request.body.Length()));
  };
  const Status status = send();
  if (status == Status(ERROR_INTERNET_CLIENT_AUTH_CERT_NEEDED) && (request.securityFlags & kNoClientCertificate) != 0) {
    OfferNoClientCertificate();
  } else if (status == Status(ERROR_INTERNET_INVALID_CA) && (request.securityFlags & kAllowUnknownAuthority) != 0) {
    SetWinInetOption(INTERNET_OPTION_SECURITY_FLAGS, SECURITY_FLAG_IGNORE_UNKNOWN_CA);
  } else {
    return status;
  }
  return send();
}

Status WinInetTransfer::ReadHead(int64_t& contentLength) {
  ByteBuffer lines;
  DWORD size = kFirstHeadSize;
  const auto query = [&] {
    TRY(lines.Resize(size));
    return Check(Api::HttpQueryInfoA(requestHandle, HTTP_QUERY_RAW_HEADERS, lines.Data(), &size, nullptr));
  };
  const Status status = query();
  TRY(status == Status(ERROR_INSUFFICIENT_BUFFER) ? query() : status);
  lines.Truncate(size);
  return OnOwnersThread([&] { return listener.OnHead(lines.Text(), contentLength); });
}

Status WinInetTransfer::ReadBody(int64_t limit) {
  uint8_t buffer[kReadSize];
  while (limit > 0) {
    DWORD count = 0;
    const auto wanted = static_cast<DWORD>(std::min<int64_t>(limit, kReadSize));
    const Status read = Check(Api::InternetReadFile(requestHandle, buffer, wanted, &count));
    failedInBody = failedInSystem;
    TRY(read);
    if (count == 0) break;
    limit -= count;
    TRY(OnOwnersThread([&] { return listener.OnBody({buffer, count}); }));
  }
  return kOk;
}

}  // namespace tamble
