#pragma once

#include "cert/store/store_type.h"
#include "framework/byte_buffer.h"

namespace tamble {

class Certificate;

/// What a handshake agreed on, as the SSLNegotiated... settings give it.
struct TlsNegotiatedValues {
  std::string_view version;
  std::string_view cipher;
  std::string_view cipherSuite;
  size_t keySize = 0;
  std::string_view keyExchange;
  size_t keyExchangeSize = 0;
};

/// A server's chance to choose its certificate once it has seen the ClientHello.
struct TlsConnectionRequest {
  /// What the client offers, separated by ','.
  ByteBuffer cipherSuites;
  ByteBuffer signatureSchemes;

  // The local certificate, as Certificate::SetStore takes it. Changes count only when none of the texts is empty.
  StoreType storeType = StoreType::kUser;
  SecureByteBuffer store;
  SecureByteBuffer password;
  ByteBuffer subject;
};

/// The one who has the socket, as a TlsEngine sees it. Views last until the callback returns.
///
/// From OnTlsData, OnTlsHandshakeComplete and OnTlsRenegotiated the owner may call any operation of the engine, and
/// from SendRaw only OnDisconnected. The other callbacks come in the middle of a message: bytes given to ReceiveData
/// then wait their turn, and Start is refused with kBusy.
class TlsOwner {
 public:
  /// Sends as much as the socket takes, and says how much that was. kTlsWouldBlock when it was not all.
  virtual Status SendRaw(ByteView bytes, size_t& sent) = 0;
  /// Decrypted and authenticated application data, all of which the owner takes.
  virtual void OnTlsData(ByteView data) = 0;
  /// Once for each connection. TlsEngine::NegotiatedProtocol() is known by then.
  virtual void OnTlsHandshakeComplete() = 0;
  /// A later handshake has ended, during which Send gave kTlsWouldBlock.
  virtual void OnTlsRenegotiated() {}
  /// Near the end of every handshake.
  virtual void OnTlsNegotiated(const TlsNegotiatedValues& /*values*/) {}

  /// A line for the trace.
  virtual void OnTlsLog(std::string_view /*text*/) {}
  /// For the error event. Only the result of the engine's operation says whether the connection is lost.
  virtual void OnTlsError(Status /*code*/, std::string_view /*text*/) {}
  /// Follows OnTlsError when the text is to become the component's error.
  virtual void SetTlsError(Status /*code*/, std::string_view /*text*/) {}

  /// The peer's certificates in PEM, the first of them, and how their check went: `code` is 0 when they are good.
  /// `accept` comes in as the engine's verdict, and what the owner leaves in it holds.
  virtual void OnPeerCertificate(ByteView /*encoded*/, Certificate& /*certificate*/, uint32_t /*code*/,
                                 std::string_view /*text*/, bool& /*accept*/) {}
  /// Servers only. A failure ends the handshake.
  virtual Status OnTlsConnectionRequest(TlsConnectionRequest& /*request*/) { return kOk; }

 protected:
  ~TlsOwner() = default;
};

}  // namespace tamble
