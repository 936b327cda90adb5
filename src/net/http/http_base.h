#pragma once

#include "net/http/http_event_sink.h"
#include "net/response_head.h"
#include "net/transport/quillpost.h"

namespace tamble {

/// The level beneath HTTP: it holds the answer's head and the cookies, and hands events and log lines to the sink.
class HttpBase : public Quillpost, public ResponseHead {
 public:
  enum LogDetail : int32_t { kSummary = 1, kSteps = 2, kData = 3 };

  bool Logs(int32_t level) const { return eventSink != nullptr && level <= LogLevel; }
  void LogAtLevel(int32_t level, TextPieces message, std::string_view type = "Info");
  /// Logs header lines without the credentials in them.
  void LogHeaders(int32_t level, std::string_view lines, std::string_view type = "Info");

  /// Without one, every event is dropped.
  HttpEventSink* eventSink = nullptr;
  CookieList Cookies;

 protected:
  HttpBase() = default;

  template <class Result, class... Parameters>
  Result Raise(Result (HttpEventSink::*event)(Parameters...), std::type_identity_t<Parameters>... arguments) {
    if (eventSink == nullptr) return Result();
    HttpEventSink& sink = *eventSink;
    sink.OnCodePage(GetCodePage());
    return (sink.*event)(arguments...);
  }
  void RaiseStatus() { Raise(&HttpEventSink::OnStatus, responseVersion.Text(), StatusCode, reasonPhrase.Text()); }
  void RaiseTransfer(TransferDirection direction, int64_t count, int32_t percent, ByteView bytes);

  // The events of the levels below.

  void RaiseConnected(Status outcome, std::string_view description) override;
  void RaiseDisconnected(Status reason, std::string_view description) override;
  void RaiseError(Status code, std::string_view text) override;
  void RaiseConnectionStatus(std::string_view event, Status code, std::string_view description) override;
  void RaiseSslStatus(std::string_view text) override;
  void RaiseServerCertificate(ByteView encoded, std::string_view subject, std::string_view issuer,
                              std::string_view status, bool& accept) override;
  void Log(int32_t level, std::string_view text, std::string_view type) override { LogAtLevel(level, {text}, type); }
  Status SendPlain(ByteView bytes) override;
  void OnFirewallReply(ByteView bytes) override { LogFirewallBytes(bytes, "FirewallResponse").Ignore(); }

 private:
  Status LogFirewallBytes(ByteView bytes, std::string_view type);
};

}  // namespace tamble
