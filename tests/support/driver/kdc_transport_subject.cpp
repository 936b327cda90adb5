#include "net/transport/kdc_tcp_transport.h"
#include "support/driver/socket_commands.h"

namespace tamble::driver {
namespace {

class Kdc : public KdcTcpTransport, public Subject {
 public:
  Kdc() : Subject(static_cast<Component&>(*this)) {
    Reset().Ignore();
    SetOwner(&listener);
  }

 private:
  struct Listener final : Owner {
    explicit Listener(Subject& subject) : subject(subject) {}
    Status OnDataIn(ByteView bytes, std::string_view host, int32_t port) override {
      subject.Event("data", {bytes, host, port});
      return kOk;
    }
    Subject& subject;
  };

  void RaiseDisconnected(Status reason, std::string_view text) override { Event("disconnected", {reason, text}); }

  Listener listener{*this};
};

const Kind<Kdc> kKdc("kdc_transport",
                     {
                         {"connect", [](Kdc& kdc, Call& call) { return kdc.Connect(call.Text(0), call.Number(1)); }},
                         {"kept", [](Kdc& kdc, Call& call) { return call.Reply({kdc.receivedData.Length()}); }},
                     },
                     SocketCommands<Kdc>());

}  // namespace
}  // namespace tamble::driver
