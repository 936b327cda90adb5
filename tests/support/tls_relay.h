#pragma once

// Our client and our server with an all-knowing relay between them. It reads both key logs, so it can open each record,
// let a test change the plain messages, and seal them with the keys that the receiver expects: to the receiver, that is
// a hostile peer who holds the keys.

#include <vector>

#include "support/tls_endpoint.h"

namespace tamble {

/// Which keys protect a message. Below TLS 1.3 each ChangeCipherSpec starts the next epoch.
enum Epoch : int { kInTheClear = 0, kHandshakeEpoch = 1, kApplicationEpoch = 2, kEarlyEpoch = -1 };

/// One record's content. Our engine puts no two handshake messages into one record.
struct TlsMessage {
  bool Is(HandshakeType wanted) const;
  /// Of the first handshake message; empty when that is not whole.
  ByteView Body() const;

  ContentType type = ContentType::kHandshake;
  std::string bytes;
  int epoch = kInTheClear;
  /// Changes the finished record on its way.
  std::function<void(std::string&)> corrupt;
};

TlsMessage HandshakeMessage(HandshakeType type, ByteView body, int epoch = kInTheClear);

/// The body of that extension in a block that is known to be sound; nullopt when it is not there.
std::optional<ByteView> FindExtension(ByteView block, ExtensionType type);

using Flight = std::vector<TlsMessage>;

/// All relays share the files of the key logs, so only the last one to connect can go on.
class TlsRelay {
 public:
  TlsRelay();

  /// Starts a connection and runs it until both sides are silent.
  void Connect();
  /// Carries on with whatever the two have sent since.
  void Run();
  /// Adds messages in the name of `sender`, and runs on.
  void Inject(TlsRole sender, const Flight& flight);

  TlsEndpoint& operator[](TlsRole role) { return role == TlsRole::kClient ? client : server; }
  /// The description of the last alert that this side has sent, or -1.
  int LastAlert(TlsRole sender) const { return sides[sender].lastAlert; }

  TlsEndpoint client{TlsRole::kClient};
  TlsEndpoint server{TlsRole::kServer};
  /// Sees all that one side has sent in a row.
  std::function<void(TlsRole sender, Flight&)> tamper;

 private:
  struct Stream {
    RecordCipher cipher;
    int epoch = kInTheClear;
  };
  /// The connection as one endpoint believes it to be.
  struct Side {
    TlsSecurityParams params;
    Stream sent;
    Stream received;
    int lastAlert = -1;
  };

  Flight Collect(TlsRole sender);
  TlsMessage Open(TlsRole sender, TlsRecord record);
  void Deliver(TlsRole receiver, const TlsMessage& message);
  void Observe(TlsRole observer, const TlsMessage& message);
  bool EnterEpoch(TlsRole observer, TlsRole sender, int epoch);

  PerSender<Side> sides;
};

}  // namespace tamble
