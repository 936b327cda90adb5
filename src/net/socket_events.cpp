// How the events of a SocketBase arrive: the wait cycle, over window messages or over polling.

#include <utility>

#include "net/socket_base.h"

namespace tamble {
namespace {

/// select() on one socket. Each flag asks for a condition, and afterwards tells whether it holds.
struct Readiness {
  bool Any() const { return readable || writable || failed; }

  Status Await(SOCKET socket, int32_t milliseconds) {
    constexpr int kTries = 3;
    timeval wait{milliseconds / 1000, milliseconds % 1000 * 1000};
    for (int tries = 0; tries < kTries; ++tries) {
      fd_set reads{readable, {socket}};
      fd_set writes{writable, {socket}};
      fd_set failures{failed, {socket}};
      const Status status = SocketResult(select(0, &reads, &writes, &failures, &wait));
      if (status == Status(WSAEINTR)) continue;
      TRY(status);
      *this = {reads.fd_count != 0, writes.fd_count != 0, failures.fd_count != 0};
      return kOk;
    }
    *this = {};
    return kOk;
  }

  bool readable = false;
  bool writable = false;
  bool failed = false;
};

Status ConnectOutcome(const Socket& socket, bool flaggedAsFailed) {
  int error = 0;
  TRY(socket.GetOption(SOL_SOCKET, SO_ERROR, error));
  TRY(Status(error));
  SocketAddress peer;
  return flaggedAsFailed && socket.GetPeerAddress(peer).Failed() ? kNotConnected : kOk;
}

}  // namespace

bool SocketBase::ProcessEvents(int32_t waitMillis) {
  if (TakeInterrupt()) return false;

  lastCycleWasIdle = true;
  waitMillis = std::max(waitMillis, 0);
  if (std::exchange(readResumePending, false)) {
    ReportEvent(FD_READ);
    waitMillis = 0;  // The caller may have what it was waiting for.
  }
  if (useWindowsMessages) {
    if (!PumpMessage(waitMillis)) return false;
  } else if (engine) {
    engine->Wait(waitMillis);
  } else {
    PollSocketEvents(waitMillis);
  }

  if (TakeInterrupt()) return false;
  if (deadline.HasPassed(GetTickCount())) {
    SetErrorText("Timeout.");
    return false;
  }
  return !useWindowsMessages || IsWindow(Window());
}

void SocketBase::FlushEvents() {
  constexpr int kMostCycles = 100;
  for (int cycle = 0; cycle < kMostCycles; ++cycle) {
    if (ProcessEvents(0) && lastCycleWasIdle) return;
  }
}

void SocketBase::RequestInterrupt() {
  interruptRequested = true;
  interrupted = false;
}

bool SocketBase::TakeInterrupt() {
  if (!std::exchange(interruptRequested, false)) return false;
  interrupted = true;
  SetErrorText("Interrupted.");
  return true;
}

bool SocketBase::PumpMessage(int32_t waitMillis) {
  MSG message;
  if (!PeekMessageA(&message, IgnoreOtherWindowEvents ? Window() : nullptr, 0, 0, PM_REMOVE)) {
    if (waitMillis > 0) MsgWaitForMultipleObjects(0, nullptr, FALSE, waitMillis, QS_ALLINPUT);
    return true;
  }
  if (message.message == WM_QUIT) {
    PostQuitMessage(static_cast<int>(message.wParam));  // The application's own loop must see it too.
    return false;
  }
  const bool wasDispatching = std::exchange(inOwnDispatch, true);
  TranslateMessage(&message);
  DispatchMessageA(&message);
  inOwnDispatch = wasDispatching;
  lastCycleWasIdle = false;
  return message.message != WM_CLOSE;
}

void SocketBase::PollSocketEvents(int32_t waitMillis) {
  const bool connecting = (eventMask & FD_CONNECT) != 0;
  Readiness ready{.readable = (eventMask & FD_READ) != 0 && WantsReadEvents(),
                  .writable = (eventMask & FD_WRITE) != 0,
                  .failed = connecting};
  if (!ready.Any()) {
    if (waitMillis > 0) Sleep(waitMillis);
    return;
  }

  if (const Status status = ready.Await(socket.Handle(), waitMillis); status.Failed()) {
    if (TakeFromMask(FD_CONNECT)) return ReportEvent(FD_CONNECT, status);
    if ((eventMask & FD_CLOSE) != 0) return ReportEvent(FD_CLOSE, status);
    return Sleep(waitMillis);
  }
  // A handler may close the socket and open another, to which this cycle's readiness does not belong.
  const uint32_t serial = SocketSerial();
  if (ready.Any() && TakeFromMask(FD_CONNECT)) ReportEvent(FD_CONNECT, ConnectOutcome(socket, ready.failed));
  if (SocketSerial() != serial) return;
  if (ready.writable && TakeFromMask(FD_WRITE)) ReportEvent(FD_WRITE);
  if (SocketSerial() != serial) return;
  if (ready.readable && (eventMask & FD_READ) != 0) ReportEvent(FD_READ);
}

bool SocketBase::TakeFromMask(uint32_t event) { return (std::exchange(eventMask, eventMask & ~event) & event) != 0; }

void SocketBase::ReportEvent(uint32_t event, Status error) {
  OnMessage(notifyMessage, socket.Handle(), WSAMAKESELECTREPLY(event, error.Code()));
  lastCycleWasIdle = false;
}

intptr_t SocketBase::OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (window.Handle() == nullptr || (IgnoreExternalEvents && !inOwnDispatch)) return 0;
  return DefWindowProcA(Window(), message, wParam, lParam);
}

Status SocketBase::AsyncSelect(uint32_t message, uint32_t events) {
  notifyMessage = message;
  eventMask = events;
  if (useWindowsMessages) return SocketResult(WSAAsyncSelect(socket.Handle(), Window(), message, events));
  u_long nonBlocking = 1;
  return events == 0 ? kOk : SocketResult(ioctlsocket(socket.Handle(), FIONBIO, &nonBlocking));
}

Status SocketBase::ReleaseSocket() {
  eventMask = 0;
  readResumePending = false;
  if (!socket.IsOpen()) return kOk;
  ++socketSerial;
  qosFlow.Leave();
  if (engine) engine->Drain(socket.Handle());
  const Status closed = socket.Close();
  if (useWindowsMessages && notifyMessage != 0) window.Discard(notifyMessage);
  return closed;
}

void SocketBase::ResumeReading() {
  if (!useWindowsMessages || !PostMessageA(Window(), notifyMessage, socket.Handle(), FD_READ)) {
    ResumeReadingInNextCycle();
  }
}

void SocketBase::ExpectWriteEvent() {
  if (eventMask != 0) eventMask |= FD_WRITE;
}

Status SocketBase::CheckEventModeCanChange() {
  if (!HasSocket()) return kOk;
  return SetError(kEventModeInUse, "UseWindowsMessages cannot be changed at this time. A connection is in progress.");
}

Status SocketBase::SetUseWindowsMessages(bool use) {
  TRY(CheckEventModeCanChange());
  useWindowsMessages = use;
  return kOk;
}

Status SocketBase::SetUseIOCP(bool use) {
  if (use == UsesIOCP()) return kOk;
  TRY(CheckEventModeCanChange());
  engine = use ? MakeUnique<CompletionEngine>() : nullptr;
  useWindowsMessages = !UsesIOCP();
  return use == UsesIOCP() ? kOk : kOutOfMemory;
}

}  // namespace tamble
