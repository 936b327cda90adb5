#pragma once

#include "net/transport/ssl_transport.h"

namespace tamble {

/// The settings of the message transport, with their defaults.
struct QuillpostSettings {
  /// Reception pauses after each line, until `AcceptData` is turned on again. It must be off for raw data.
  bool SingleLineMode = true;
  /// Stands in for the Timeout while connecting, in the same unit; 0 is none.
  int32_t ConnectionTimeout = 0;
  bool MaskSensitiveData = true;
  bool CloseStreamAfterTransfer = true;
  bool UseExtendedDST = true;
};

/// The message transport: it makes blocking operations of the asynchronous ones below, and collects what arrives.
/// With neither a Timeout nor a `ConnectionTimeout`, Connect and SetConnected only start the work.
class Quillpost : public SslTransport, public QuillpostSettings {
 public:
  Quillpost() = default;
  ~Quillpost() override { interruptRequested = true; }

  Status ResetToDefaults();
  Status Config(const ConfigRequest& request, ByteBuffer& result) override;

  /// Both switch TLS off. For TLS, call SetSSLEnabled and BlockingConnect.
  Status Connect(std::string_view host, int32_t port);
  Status SetConnected(bool connect);

  /// Waits until application data can flow. A failure leaves no socket behind.
  virtual Status BlockingConnect();
  /// Closes and waits until the connection is down; from inside a delivery it cannot wait, and does not.
  virtual Status Disconnect();

  /// With a Timeout, sends everything; without one, what the socket takes.
  Status Send(ByteView bytes);
  /// Sends everything, waiting as needed. `progress` calls OnSendProgress after each wait; `hooks` puts the bytes
  /// between OnBeforeSend and OnAfterSend.
  Status SendBuffer(ByteView bytes, bool progress, bool hooks);
  Status SendString(std::string_view text) { return SendBuffer(AsBytes(text), true, false); }
  /// One SendBuffer for each piece, and after each OnSendProgress with the total.
  Status SendInPieces(ByteView bytes, size_t pieceSize, bool hooks);

  /// A failure also ends a BlockingConnect.
  Status SetErrorAndReturn(Status code, std::string_view text) override;
  bool IsMaskSensitiveData() const { return MaskSensitiveData; }

  /// What DataIn has collected since the connection was made. The consumer empties it.
  ByteBuffer receivedData;

 protected:
  void NotifyConnected(Status outcome) override;
  void NotifyDisconnected(Status reason) override;
  Status DataIn(ByteView bytes, bool lineEnded) override;

  // A failure of one of these ends the send.
  virtual Status OnSendProgress(int64_t /*bytesSent*/) { return kOk; }
  virtual Status OnBeforeSend(ByteView /*bytes*/) { return kOk; }
  virtual Status OnAfterSend(ByteView /*bytes*/) { return kOk; }

  // The outcomes of the last notifications, kept until a blocking operation clears them.
  Status connectCode;
  ByteBuffer notificationText;
  Status disconnectCode;

 private:
  bool IsBlocking() const { return GetTimeout() != 0 || ConnectionTimeout != 0; }
  Status SwitchTlsOff();
  Status AwaitConnection();
  Status AwaitConnectionWithinItsTimeout();
  Status SendEverything(ByteView bytes, bool progress);

  /// What SendInPieces is sending, for the `TransferText` query.
  ByteView currentPiece;
};

}  // namespace tamble
