#include "net/kerberos/kdc_tcp_client.h"

#include "net/kerberos/kerberos.h"
#include "net/net_status.h"

namespace tamble {
namespace {

constexpr size_t kPrefixSize = sizeof(uint32_t);
constexpr int64_t kLongestReply = 1 << 20;
constexpr int32_t kConnectSeconds = 60;

}  // namespace

Status KdcTcpClient::Attach(Kerberos& newOwner) {
  owner = &newOwner;
  transport.SetOwner(this);
  TRY(transport.Reset());
  return SetActive(false);
}

Status KdcTcpClient::SetActive(bool on) {
  if (on && active) return SetError(kAlreadyConnected, "The KDC client is already active.");
  // A reply that came late would be taken for the answer to the next request.
  if (!frame.IsEmpty()) transport.CloseSocket();
  active = on;
  replyIsTooLong = false;
  transport.interruptRequested = false;
  frame.Clear();
  received.Clear();
  return kOk;
}

Status KdcTcpClient::Send(ByteView message) {
  if (message.empty()) return kOk;
  uint8_t prefix[kPrefixSize];
  StoreBE(message.size(), prefix);
  TRY(frame.AssignAll({prefix, message}));

  connectionIsReused = IsConnectedToKdc();
  if (!connectionIsReused) return SendOnNewConnection();
  const Status status = SendFrame();
  return status.Ok() || status == kWaitFailed ? status : SendOnNewConnection();
}

Status KdcTcpClient::AwaitReply() {
  if (replyIsTooLong) return SetError(kKdcBadReply, kErrorResponseText);
  if (frame.IsEmpty() || transport.IsConnected()) return FromTransport(transport.DoEvents() ? kOk : kWaitFailed);
  return connectionIsReused ? SendOnNewConnection() : SetError(kPeerDisconnected, "Peer disconnected");
}

Status KdcTcpClient::OnDataIn(ByteView bytes, std::string_view host, int32_t port) {
  if (frame.IsEmpty() || replyIsTooLong) return kOk;  // Nobody is waiting for them.
  TRY(received.Append(bytes));
  uint32_t length = 0;
  replyIsTooLong = ByteReader(received).ReadUInt32(length).Ok() && length > kLongestReply;

  ByteReader in(received);
  ByteView message;
  if (replyIsTooLong || in.ReadVector32(message).Failed()) return kOk;
  frame.Clear();
  const Status status = owner->OnKdcReply(message, host, port);
  received.RemoveFront(in.Position());
  return status;
}

bool KdcTcpClient::IsConnectedToKdc() {
  return transport.IsConnected() && owner->IsKdc(transport.RemoteHostName(), transport.GetRemotePort());
}

Status KdcTcpClient::SendOnNewConnection() {
  connectionIsReused = false;
  received.Clear();
  TRY(FromTransport(Connect()));
  return SendFrame();
}

Status KdcTcpClient::Connect() {
  transport.CloseSocket();
  transport.SetTimeout(kConnectSeconds);
  return transport.Connect(owner->GetRemoteHost().Text(), owner->GetRemotePort());
}

Status KdcTcpClient::SendFrame() {
  ByteBuffer bytes;  // A reply that overtakes the send empties `frame`.
  TRY(bytes.Assign(frame));
  transport.SetTimeout(owner->GetTimeout());
  transport.StartDeadline();
  return FromTransport(transport.Send(bytes));
}

Status KdcTcpClient::FromTransport(Status status) {
  return status.Ok() ? kOk : SetError(status, transport.ErrorText());
}

}  // namespace tamble
