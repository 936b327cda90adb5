/*
 * Registers the "udp" kind: a datagram port whose incoming data, errors and readiness go into the
 * subject's log, while its commands set the peer, switch the port on or off and send. The shared
 * socket commands supply the wait cycles and count the logged events.
 */
#include "net/udp_port.h"
#include "support/driver/socket_commands.h"

namespace tamble::driver {
namespace {

class Udp : public UDPPort, public Subject {
 public:
  Udp() : Subject(static_cast<Component&>(*this)) {
    // Resetting first keeps the timeout below from being overwritten.
    Reset().Ignore();
    SetTimeout(20);
  }

 private:
  // Unlike the "tcp" kind, this logs the bytes themselves with the sender, and accepts each
  // datagram.
  Status DataIn(ByteView bytes, std::string_view address, int32_t port) override {
    Event("data", {bytes, address, port});
    return kOk;
  }
  void OnError(Status code, std::string_view text) override { Event("error", {code, text}); }
  void OnReadyToSend() override { Event("ready"); }
};

const Kind<Udp> kUdp("udp",
                     {
                         {"set_host", [](Udp& udp, Call& call) { return udp.SetRemoteHost(call.Text(0)); }},
                         {"get_host", [](Udp& udp, Call& call) { return call.Reply({udp.GetRemoteHost()}); }},
                         {"set_port", [](Udp& udp, Call& call) { return udp.SetRemotePort(call.Number(0)); }},
                         {"set_active", [](Udp& udp, Call& call) { return udp.SetActive(call.Flag(0)); }},
                         {"send", [](Udp& udp, Call& call) { return udp.SendTo(call.Bytes(0)); }},
                     },
                     SocketCommands<Udp>());

}  // namespace
}  // namespace tamble::driver
