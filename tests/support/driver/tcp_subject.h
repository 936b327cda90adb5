#pragma once

#include "net/transport/quillpost.h"
#include "support/driver/driver.h"

namespace tamble::driver {

/// The kind "tcp": a message transport that logs all its events. It starts with raw data and a Timeout of 20 seconds.
class TcpSubject : public Quillpost, public Subject {
 public:
  TcpSubject();

  SOCKET Handle() const { return socket.Handle(); }

  /// What the progress hook answers.
  Status progressResult;
  /// What a delivery answers, with this error text when it fails.
  Status dataResult;
  std::string dataErrorText;
  /// What the certificate event answers; negative leaves the transport's proposal.
  int certificateVerdict = -1;

 private:
  Status DataIn(ByteView bytes, bool lineEnded) override;
  void RaiseConnected(Status outcome, std::string_view text) override { Event("connected", {outcome, text}); }
  void RaiseDisconnected(Status reason, std::string_view text) override { Event("disconnected", {reason, text}); }
  void RaiseError(Status code, std::string_view text) override { Event("error", {code, text}); }
  void RaiseReadyToSend() override { Event("ready"); }
  void RaiseConnectionStatus(std::string_view event, Status code, std::string_view text) override {
    Event("status", {event, code, text});
  }
  void RaiseSslStatus(std::string_view text) override { Event("ssl_status", {text}); }
  void RaiseServerCertificate(ByteView encoded, std::string_view name, std::string_view issuer, std::string_view status,
                              bool& accept) override {
    Event("certificate", {encoded, name, issuer, status, int{accept}});
    if (certificateVerdict >= 0) accept = certificateVerdict != 0;
  }
  void Log(int32_t level, std::string_view text, std::string_view type) override { Event("log", {level, text, type}); }
  Status OnSendProgress(int64_t bytesSent) override;
  Status OnBeforeSend(ByteView bytes) override { return SendString("<" + std::to_string(bytes.size()) + ":"); }
  Status OnAfterSend(ByteView /*bytes*/) override { return SendString(">"); }
};

}  // namespace tamble::driver
