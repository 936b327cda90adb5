// The commands of the kinds "tcp" and "http" that concern TLS.

#include "support/driver/http_subject.h"
#include "support/driver/tcp_subject.h"

namespace tamble::driver {
namespace {

template <class T>
std::vector<Command<T>> TlsCommands() {
  return {
      {"pin_certificate", [](T& tls, Call& call) { return tls.ssl.acceptedServerCertificate.Assign(call.Bytes(0)); }},
      {"load_certificate", [](T& tls, Call& call) { return tls.LoadCertificate(call.Bytes(0)); }},
      {"server_certificate", [](T& tls, Call& call) { return call.Reply({tls.serverCertificate.GetEncoded()}); }},
      {"negotiated_protocol", [](T& tls, Call& call) { return call.Reply({tls.negotiatedProtocol}); }},
  };
}

/// Connects a second transport to the same server with the TLS settings of the first, and closes it again.
Status ConnectTwin(TcpSubject& tcp, Call& /*call*/) {
  TcpSubject twin;
  twin.sslProvider.SetUseInternalSecurityAPI(true);
  TRY(twin.TakeTlsSettings(tcp));
  TRY(twin.SetRemoteHost(tcp.RemoteHostName()));
  TRY(twin.SetRemotePort(tcp.GetRemotePort()));
  TRY(twin.SetSSLEnabled(true));
  TRY(twin.BlockingConnect());
  return twin.Disconnect();
}

const Kind<HttpSubject> kHttp("http", TlsCommands<HttpSubject>());

const Kind<TcpSubject> kTcp(
    "tcp",
    {
        {"answer_certificates", [](TcpSubject& tcp, Call& call) { tcp.certificateVerdict = call.Number(0); }},
        {"start_connecting", [](TcpSubject& tcp, Call&) { return tcp.SslTransport::SetConnected(true); }},
        {"shutdown_tls", [](TcpSubject& tcp, Call&) { return tcp.ShutdownTls(); }},
        {"connect_twin", ConnectTwin},
    },
    TlsCommands<TcpSubject>());

}  // namespace
}  // namespace tamble::driver
