#pragma once

#include "net/http/http.h"
#include "support/driver/driver.h"

namespace tamble::driver {

/// A caller's stream over a text in memory, which moves at most a few thousand bytes at a time.
class MemoryStream final : public ExternalStream {
 public:
  int32_t Read(MutableByteView buffer) override;
  int32_t Write(ByteView bytes) override;
  void Close() override { ++closeCount; }
  int64_t Size() override { return claimedSize; }

  std::string contents;
  size_t position = 0;
  int64_t claimedSize = 0;
  bool refusesWrites = false;
  int closeCount = 0;
};

/// Turns the component's events into the subject's.
class HttpEventLog final : public HttpEventSink {
 public:
  explicit HttpEventLog(Subject& subject) : subject(subject) {}

  /// What the Redirect and ServerCertificate events answer; negative leaves the component's proposal.
  int redirectVerdict = -1;
  int certificateVerdict = -1;

 private:
  using Text = std::string_view;

  void OnConnected(Status outcome, Text text) override { subject.Event("connected", {outcome, text}); }
  void OnConnectionStatus(Text event, Status code, Text text) override {
    subject.Event("connection", {event, code, text});
  }
  void OnDisconnected(Status reason, Text text) override { subject.Event("disconnected", {reason, text}); }
  void OnError(Status code, Text text) override { subject.Event("error", {code, text}); }
  void OnLog(int32_t level, Text message, Text type) override { subject.Event("log", {level, message, type}); }
  void OnSSLStatus(Text message) override { subject.Event("ssl_status", {message}); }
  void OnServerCertificate(ByteView encoded, Text name, Text issuer, Text status, bool& accept) override;
  void OnStatus(Text version, int32_t code, Text text) override { subject.Event("status", {version, code, text}); }
  Status OnHeader(Text field, Text value) override;
  void OnSetCookie(const Cookie& cookie) override;
  void OnRedirect(Text location, bool& accept) override;
  void OnStartTransfer(TransferDirection direction) override { subject.Event("start", {static_cast<int>(direction)}); }
  void OnTransfer(TransferDirection direction, int64_t count, int32_t percent, Text text) override;
  void OnEndTransfer(TransferDirection direction) override { subject.Event("end", {static_cast<int>(direction)}); }

  Subject& subject;
};

/// The kind "http": a client that logs all its events. It starts with a Timeout of 20 seconds.
class HttpSubject : public HTTP, public Subject {
 public:
  HttpSubject();
  ~HttpSubject() override { Reset().Ignore(); }

  HttpEventLog eventLog{*this};
  MemoryStream upload;
  MemoryStream download;
};

}  // namespace tamble::driver
