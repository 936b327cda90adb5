#pragma once

#include <atomic>

#include "framework/platform/windows.h"
#include "net/url.h"

namespace tamble {

/// All that WinINet is told of one request. It is a copy, so that a handler may change the component meanwhile.
struct WinInetRequest : UrlParts {
  ByteBuffer20 verb;
  const char* version = nullptr;
  ByteBuffer user, userAgent, referer, accept;
  SecureByteBuffer password;
  /// Whole header lines: the first are added as they are, the others replace any of the same name.
  SecureByteBuffer headers, otherHeaders;
  ByteBuffer body;

  bool usesSystemProxy = false;
  /// "host:port", or empty.
  ByteBuffer namedProxy;
  ByteBuffer proxyUser;
  SecureByteBuffer proxyPassword;

  /// The bits of `SSLSecurityFlags`.
  uint32_t securityFlags = 0;
  bool usesCookies = false;
  /// The reading stops at the Content-Length, without waiting for WinINet to report the end.
  bool readsContentLength = false;
};

/// Runs one request through WinINet on a thread of its own. That thread touches nothing of the owner's: it has the
/// listener called on the owner's thread, by a message sent to the owner's window, and waits for each call to return.
class WinInetTransfer {
 public:
  static constexpr uint32_t kWorkerMessage = WM_USER + 123;

  /// A failure of any of these ends the transfer and is its outcome.
  class Listener {
   public:
    virtual Status OnStatusText(std::string_view text) = 0;
    virtual Status OnRequestSent() = 0;
    /// The status line and the header lines, each followed by a NUL. It sets the length that they announce.
    virtual Status OnHead(std::string_view lines, int64_t& contentLength) = 0;
    virtual Status OnBody(ByteView bytes) = 0;

   protected:
    ~Listener() = default;
  };

  WinInetTransfer(const WinInetRequest& request, Listener& listener, HWND window)
      : request(request), listener(listener), window(window) {}
  WinInetTransfer(const WinInetTransfer&) = delete;
  WinInetTransfer& operator=(const WinInetTransfer&) = delete;
  /// Cancels a transfer that is still running, and waits for its thread.
  ~WinInetTransfer();

  // For the owner's thread.

  /// A failure is the system's.
  Status Start();
  /// Answers kWorkerMessage.
  void RunPendingCall();
  /// Takes the messages that have been sent to this thread, after waiting that long for one. True when the work is
  /// done.
  bool Serve(int32_t waitMillis);
  /// Once the work is done: its outcome, and whether a failure is the system's and not the listener's.
  Status Outcome() const { return outcome; }
  bool FailedInSystem() const { return failedInSystem; }
  /// WinINet has failed a read of the body.
  bool FailedInBody() const { return failedInBody; }

 private:
  struct Call {
    Status (*run)(void* function);
    void* function;
    Status result;
  };

  static DWORD WINAPI WinInetWorkerMain(void* transfer);
  static void CALLBACK WinInetStatusCallback(HANDLE handle, DWORD_PTR context, DWORD status, void* information,
                                             DWORD length);
  void CloseWinInetHandles();

  // For the worker.

  template <class Function>
  Status OnOwnersThread(Function function);
  Status Check(bool succeeded);
  Status Run();
  Status Connect();
  Status OpenRequest();
  void SetWinInetOption(DWORD option, DWORD bits);
  void OfferNoClientCertificate();
  Status AddHeaders(const ByteBufferBase& lines, DWORD modifiers);
  void SetTextOption(DWORD option, const ByteBufferBase& text);
  Status Send();
  Status ReadHead(int64_t& contentLength);
  Status ReadBody(int64_t limit);

  const WinInetRequest& request;
  Listener& listener;
  const HWND window;

  HANDLE thread = nullptr;
  std::atomic<DWORD> workerId = 0;
  std::atomic<Call*> pendingCall = nullptr;
  std::atomic<bool> cancelled = false;
  std::atomic<bool> done = false;
  Status outcome;
  bool failedInSystem = false;
  bool failedInBody = false;

  /// Either thread may close these, so each is taken out before it is closed.
  std::atomic<HANDLE> internetHandle = nullptr;
  std::atomic<HANDLE> connectionHandle = nullptr;
  std::atomic<HANDLE> requestHandle = nullptr;
};

}  // namespace tamble
