// A TlsEngine on a loopback socket, for tests against other TLS software.
//
//     tls_peer client port=N [send=FILE] [expect=BYTES] [save=FILE] [name=value...]
//     tls_peer server port=N [name=value...]       echoes until the client closes
//     tls_peer suites                              lists the catalogue
//
// The other names are `connections`, `hosts` and `suiteOfEach` (lists with an entry for each connection), `certificate`
// (a PEM file with its key), `acceptAny`, and the settings in the tables below. Each connection ends with a line of
// JSON on standard output; the engine's trace goes to standard error.

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>

#include "support/tls_endpoint.h"
#include "tls/name_list.h"

namespace tamble {
namespace {

constexpr int kPatienceMs = 60000;

const std::map<std::string, ByteBuffer TlsSettings::*> kTexts = {
    {"suites", &TlsSettings::enabledCipherSuites},
    {"groups12", &TlsSettings::tls12SupportedGroups},
    {"groups13", &TlsSettings::tls13SupportedGroups},
    {"shares", &TlsSettings::tls13KeyShareGroups},
    {"keyLog", &TlsSettings::keyLogFile},
    {"alpn", &TlsSettings::alpnText},
    {"trusted", &TlsSettings::serverCaCerts},
    {"issuers", &TlsSettings::caCerts},
};
const std::map<std::string, bool TlsOptions::*> kFlags = {
    {"weak", &TlsOptions::allowWeakDh},
    {"requireCertificate", &TlsOptions::requireClientCertificate},
    {"reuse", &TlsOptions::reuseSession},
};

std::string ReadFile(const std::string& name) {
  std::ifstream file(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

class Peer : public TlsEndpoint {
 public:
  Peer(TlsRole role, std::map<std::string, std::string>& options)
      : TlsEndpoint(role), echoes(role == TlsRole::kServer) {
    TlsSettings& settings = engine.settings;
    Must(settings.tls13KeyShareGroups.AssignString(kDefaultTls13KeyShareGroups));
    for (const auto& [name, value] : options) {
      if (kTexts.contains(name)) Must((settings.*kTexts.at(name)).AssignString(value));
      if (kFlags.contains(name)) settings.*kFlags.at(name) = value == "True";
      if (name == "mask") settings.protocolMask = std::stoi(value);
      if (name == "earlyData") settings.maxEarlyDataSize = std::stoi(value);
      if (name == "certificate") Must(engine.localCertificate.Load(AsBytes(ReadFile(value))));
    }
    acceptsAnyCertificate = options["acceptAny"] == "True";
  }

  /// A client sends `payload` and closes after `expected` bytes.
  void Converse(int connected, std::string payload, size_t expected) {
    socket = connected;
    toSend = std::move(payload);
    negotiated.clear();
    earlyBytes = 0;
    const int on = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);

    Start();
    while (status.Ok() && !engine.ReceivedCloseNotify() && Step()) {
      if (!echoes && engine.IsEstablished() && toSend.empty() && received.size() >= expected) {
        engine.SendAlert(AlertLevel::kWarning, Alert::kCloseNotify).Ignore();
      }
    }
    Report();
    engine.OnDisconnected(false);
    close(socket);
  }

 private:
  /// False once the socket has closed.
  bool Step() {
    size_t sent = 0;
    engine.Flush().Ignore();
    engine.Send(AsBytes(toSend), sent).Ignore();
    toSend.erase(0, sent);

    pollfd wait{socket, static_cast<short>(POLLIN | (engine.HasPendingOutput() ? POLLOUT : 0))};
    if (poll(&wait, 1, kPatienceMs) != 1) std::abort();
    if (wait.revents == POLLOUT) return true;
    char buffer[20000];
    const ssize_t count = recv(socket, buffer, sizeof buffer, 0);
    if (count > 0) Receive({buffer, static_cast<size_t>(count)});
    return count > 0;
  }

  void Report() const {
    std::cerr << log << std::flush;
    std::cout << std::boolalpha << R"({"status": )" << status.Code() << R"(, "error": )" << std::quoted(errorText)
              << R"(, "completions": )" << completions << R"(, "renegotiations": )" << renegotiations
              << R"(, "resumed": )" << engine.IsResumed() << R"(, "retried": )"
              << (log.find("ClientHello message") != log.rfind("ClientHello message") && renegotiations == 0)
              << R"(, "alpn": )" << std::quoted(engine.NegotiatedProtocol()) << R"(, "early": )" << earlyBytes
              << R"(, "received": )" << received.size() << negotiated << "}" << std::endl;
  }

  Status SendRaw(ByteView bytes, size_t& sent) override {
    const ssize_t count = send(socket, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (count < 0 && errno != EAGAIN) return Status(errno);
    sent = std::max<ssize_t>(count, 0);
    return sent == bytes.size() ? kOk : kTlsWouldBlock;
  }

  void OnTlsData(ByteView data) override {
    received += AsText(data);
    if (echoes) toSend += AsText(data);
    if (completions == 0) earlyBytes += data.size();
  }

  void OnTlsNegotiated(const TlsNegotiatedValues& values) override {
    ByteBuffer text;
    Must(text.AssignAll({R"(, "version": ")", values.version, R"(", "suite": ")", values.cipherSuite,
                         R"(", "exchange": ")", values.keyExchange, R"(", "bits": )", values.keyExchangeSize}));
    negotiated = text.Text();
  }

  const bool echoes;
  int socket = -1;
  std::string toSend;
  std::string negotiated;
  size_t earlyBytes = 0;
};

int Run(const std::string& command, std::map<std::string, std::string>& options) {
  if (command == "suites") {
    for (const CipherSuite& suite : AllCipherSuites()) std::cout << suite.name << ' ' << suite.minVersion << '\n';
    return 0;
  }
  const bool isServer = command == "server";
  const sockaddr_in loopback{AF_INET, htons(std::stoi(options["port"])), {htonl(INADDR_LOOPBACK)}};
  const auto* address = reinterpret_cast<const sockaddr*>(&loopback);
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  if (isServer && (bind(listener, address, sizeof loopback) != 0 || listen(listener, 1) != 0)) return 1;

  Peer peer(isServer ? TlsRole::kServer : TlsRole::kClient, options);
  NameList hosts(options["hosts"], ',');
  NameList suites(options["suiteOfEach"], ',');
  for (int left = std::max(ParseInt(options["connections"]), 1); left > 0; --left, ++hosts, ++suites) {
    const int connected = isServer ? accept(listener, nullptr, nullptr) : socket(AF_INET, SOCK_STREAM, 0);
    if (!isServer && connect(connected, address, sizeof loopback) != 0) return 1;
    if (hosts != nullptr) Must(peer.engine.settings.serverName.AssignString(*hosts));
    if (suites != nullptr) Must(peer.engine.settings.SetEnabledCipherSuites(*suites));
    peer.Converse(connected, ReadFile(options["send"]), ParseInt(options["expect"]));
  }
  std::ofstream(options["save"], std::ios::binary) << peer.received;
  return 0;
}

}  // namespace
}  // namespace tamble

int main(int count, char** arguments) {
  std::map<std::string, std::string> options;
  for (int i = 2; i < count; ++i) {
    const tamble::SplitText option = tamble::SplitAtChar(arguments[i], '=');
    options[std::string(option.before)] = option.after;
  }
  return count < 2 ? 2 : tamble::Run(arguments[1], options);
}
