#pragma once

#include "net/transport/kdc_tcp_transport.h"

namespace tamble {

class Kerberos;

/// The TCP road to a KDC, where each message follows its length (RFC 4120, 7.2.2). The connection is kept for the next
/// request to the same address. Every failure leaves its text in this component.
class KdcTcpClient : public Component, private KdcTcpTransport::Owner {
 public:
  ~KdcTcpClient() override { transport.SetOwner(nullptr); }

  /// Resets the client. The owner names the KDC and the Timeout, and receives the replies.
  Status Attach(Kerberos& newOwner);
  Status Config(const ConfigRequest& request, ByteBuffer& result) override { return transport.Config(request, result); }
  Status Interrupt() override { return transport.Interrupt(); }

  Status SetActive(bool on);
  Status Send(ByteView message);
  /// One round of the wait for a reply. A KDC may close a connection after any reply, so a request that met the close
  /// of a reused connection is sent once more on a new one.
  Status AwaitReply();

 private:
  Status OnDataIn(ByteView bytes, std::string_view host, int32_t port) override;
  bool IsConnectedToKdc();
  Status SendOnNewConnection();
  Status SendFrame();
  Status Connect();
  Status FromTransport(Status status);

  Kerberos* owner = nullptr;
  KdcTcpTransport transport;
  ByteBuffer received;
  /// The request whose reply is still to come; empty when there is none.
  ByteBuffer frame;
  bool active = false;
  bool connectionIsReused = false;
  bool replyIsTooLong = false;
};

}  // namespace tamble
