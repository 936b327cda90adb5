#include "net/kerberos/kerberos.h"
#include "support/driver/socket_commands.h"

namespace tamble::driver {
namespace {

class Client : public Kerberos, public Subject {
 public:
  Client() : Subject(static_cast<Component&>(*this)) { Reset().Ignore(); }

  /// As a window procedure of the application would, during a wait.
  void InterruptAfter(uint32_t milliseconds) {
    static Client* waiting = nullptr;
    waiting = this;
    SetTimer(nullptr, 0, milliseconds, [](HWND, UINT, UINT_PTR timer, DWORD) CALLBACK {
      KillTimer(nullptr, timer);
      waiting->Interrupt().Ignore();
    });
  }

 private:
  void WriteLog(int32_t level, std::string_view text, std::string_view type) override {
    Event("log", {level, text, type});
  }
};

/// Replies with what `operation(out)` gives.
template <class Operation>
Status ReplyWith(Call& call, Operation operation) {
  ByteBuffer out;
  TRY(operation(out));
  return call.Reply({out});
}

template <auto kOperation>
Status Whole(Client& client, Call& call) {
  return ReplyWith(call, [&](ByteBuffer& out) { return (client.tokens.*kOperation)(call.Bytes(0), out); });
}

template <auto kOperation>
Status Piece(Client& client, Call& call) {
  return ReplyWith(call,
                   [&](ByteBuffer& out) { return (client.tokens.*kOperation)(call.Bytes(0), call.Flag(1), out); });
}

const Kind<Client> kKerberos(
    "kerberos",
    {
        {"reset", [](Client& client, Call&) { return client.Reset(); }},
        {"open_udp", [](Client& client, Call&) { return client.SetActive(true); }},
        {"set_kdc",
         [](Client& client, Call& call) {
           TRY(client.SetRemoteHost(call.Text(0)));
           return client.SetRemotePort(call.Number(1));
         }},
        {"kdc_port", [](Client& client, Call& call) { return call.Reply({client.GetRemotePort()}); }},
        // set_login(user, password, service)
        {"set_login",
         [](Client& client, Call& call) {
           TRY(client.SetUser(call.Text(0)));
           TRY(client.password.AssignString(call.Text(1)));
           return client.spn.AssignString(call.Text(2));
         }},
        {"authenticate", [](Client& client, Call&) { return client.AuthenticateWithRetries(); }},
        {"interrupt_after", [](Client& client, Call& call) { client.InterruptAfter(call.Number(0)); }},
        {"token",
         [](Client& client, Call& call) {
           std::string_view token;
           TRY(client.GetAuthToken(token));
           return call.Reply({token});
         }},
        {"session_key",
         [](Client& client, Call& call) {
           return call.Reply({static_cast<int32_t>(client.context.encType), client.context.sessionKey});
         }},

        {"accept",
         [](Client& client, Call& call) {
           return ReplyWith(call, [&](ByteBuffer& out) { return client.AcceptApReq(call.Bytes(0), true, out); });
         }},
        {"get_mic", Whole<&GssTokens::GssGetMic>},
        {"wrap", Whole<&GssTokens::GssWrap>},
        {"unwrap", Whole<&GssTokens::GssUnwrap>},
        {"get_mic_block", Piece<&GssTokens::GssGetMicBlock>},
        {"wrap_block", Piece<&GssTokens::GssWrapBlock>},
        {"unwrap_block", Piece<&GssTokens::GssUnwrapBlock>},
        {"verify_mic",
         [](Client& client, Call& call) { return client.tokens.GssVerifyMic(call.Bytes(0), call.Bytes(1)); }},
        {"verify_mic_block",
         [](Client& client, Call& call) {
           return client.tokens.GssVerifyMicBlock(call.Bytes(0), call.Bytes(1), call.Flag(2));
         }},
    },
    SocketCommands<Client>());

}  // namespace
}  // namespace tamble::driver
