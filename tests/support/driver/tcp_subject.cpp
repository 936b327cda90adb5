/*
 * Registers the "tcp" kind: named commands that each act on one live transport, reading positional
 * arguments from a Call and replying through it. Events flow the other way, from the transport's
 * overrides into the subject's log, which the shared wait_for command counts while it runs wait
 * cycles. The commands set_data_result and set_progress_result plant statuses in public fields
 * that DataIn and OnSendProgress later hand back to the transport, so a script must set them
 * before the event they are meant to affect.
 */
#include "support/driver/tcp_subject.h"

#include "support/driver/socket_commands.h"

namespace tamble::driver {

TcpSubject::TcpSubject() : Subject(static_cast<Component&>(*this)) {
  // The reset comes first so that it cannot undo the two settings that follow.
  ResetToDefaults().Ignore();
  SingleLineMode = false;
  SetTimeout(20);
}

// The base class takes the bytes first, and the event is logged whatever it returns, so failed
// deliveries show in the log too. A failure of the base class wins over dataResult. The log gets
// the size of the data, not its content.
Status TcpSubject::DataIn(ByteView bytes, bool lineEnded) {
  const Status status = Quillpost::DataIn(bytes, lineEnded);
  Event("data", {bytes.size(), int{lineEnded}});
  if (status.Failed() || dataResult.Ok()) return status;
  return SetError(dataResult, dataErrorText);  // As a consumer does that tells of its own failure.
}

Status TcpSubject::OnSendProgress(int64_t bytesSent) {
  Event("progress", {bytesSent});
  return progressResult;
}

namespace {

using Tcp = TcpSubject;

// The value starts at zero because an option may fill fewer bytes than an int has. A failed query
// leaves through TRY, without a reply.
Status GetSocketOption(Tcp& tcp, Call& call) {
  int value = 0;
  int size = sizeof(value);
  TRY(SocketResult(getsockopt(tcp.Handle(), call.Number(0), call.Number(1), reinterpret_cast<char*>(&value), &size)));
  return call.Reply({value});
}

/// Gives the exit code of a waiting WM_QUIT, or nothing.
Status TakeQuit(Tcp& /*tcp*/, Call& call) {
  MSG message;
  // Other messages are dispatched on the way, so that window procedures still get what was queued.
  // An empty queue ends the loop with kOk and no reply.
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) return call.Reply({message.wParam});
    DispatchMessageA(&message);
  }
  return kOk;
}

const Kind<Tcp> kTcp(
    "tcp",
    {
        {"reset", [](Tcp& tcp, Call&) { return tcp.ResetToDefaults(); }},
        {"set_host", [](Tcp& tcp, Call& call) { return tcp.SetRemoteHost(call.Text(0)); }},
        {"set_port", [](Tcp& tcp, Call& call) { return tcp.SetRemotePort(call.Number(0)); }},
        {"addresses",
         [](Tcp& tcp, Call& call) {
           return call.Reply({tcp.GetRemoteHost(), tcp.GetTargetAddressText()});
         }},
        {"set_ssl", [](Tcp& tcp, Call& call) { return tcp.SetSSLEnabled(call.Flag(0)); }},
        {"connect", [](Tcp& tcp, Call& call) { return tcp.Connect(call.Text(0), call.Number(1)); }},
        {"set_connected", [](Tcp& tcp, Call& call) { return tcp.SetConnected(call.Flag(0)); }},
        {"blocking_connect", [](Tcp& tcp, Call&) { return tcp.BlockingConnect(); }},
        {"disconnect", [](Tcp& tcp, Call&) { return tcp.Disconnect(); }},
        {"is_connected", [](Tcp& tcp, Call& call) { return call.Reply({int{tcp.IsConnected()}}); }},

        {"send", [](Tcp& tcp, Call& call) { return tcp.Send(call.Bytes(0)); }},
        {"bytes_sent", [](Tcp& tcp, Call& call) { return call.Reply({tcp.GetBytesSent()}); }},
        {"send_in_pieces",
         [](Tcp& tcp, Call& call) { return tcp.SendInPieces(call.Bytes(0), call.Number(1), call.Flag(2)); }},
        {"set_progress_result", [](Tcp& tcp, Call& call) { tcp.progressResult = Status(call.Number(0)); }},
        // set_data_result(code, error text)
        {"set_data_result",
         [](Tcp& tcp, Call& call) {
           // Both fields stay in force for later deliveries until this command runs again. The
           // text matters only when the code is a failure.
           tcp.dataResult = Status(call.Number(0));
           tcp.dataErrorText = call.Text(1);
         }},

        {"set_end_of_line", [](Tcp& tcp, Call& call) { return tcp.SetEndOfLine(call.Text(0)); }},
        {"set_single_line_mode", [](Tcp& tcp, Call& call) { tcp.SingleLineMode = call.Flag(0); }},
        {"accept_data", [](Tcp& tcp, Call& call) { tcp.SetAcceptData(call.Flag(0)); }},
        {"received", [](Tcp& tcp, Call& call) { return call.Reply({tcp.receivedData}); }},

        {"socket_option", GetSocketOption},
        // report_event(event, error): as if the system had sent it.
        {"report_event",
         [](Tcp& tcp, Call& call) {
           // The macro packs the event into the low word and the error into the high word: event 1
           // with error 10054 gives 0x27460001. The handler is called directly, so nothing passes
           // through the message queue.
           tcp.OnMessage(Tcp::kSocketMessage, tcp.Handle(), WSAMAKESELECTREPLY(call.Number(0), call.Number(1)));
         }},
        {"shut_down_receiving", [](Tcp& tcp, Call&) { return SocketResult(shutdown(tcp.Handle(), SD_RECEIVE)); }},
        {"post_quit", [](Tcp&, Call& call) { PostQuitMessage(call.Number(0)); }},
        {"take_quit", TakeQuit},
    },
    SocketCommands<Tcp>());

}  // namespace
}  // namespace tamble::driver
