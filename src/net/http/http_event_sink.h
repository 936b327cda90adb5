#pragma once

#include "framework/bytes.h"
#include "framework/status.h"
#include "net/http/cookie_list.h"

namespace tamble {

enum class TransferDirection : int32_t { kRequest, kResponse };

/// The events of an HTTP component, raised on the thread that owns it. Views last until the handler returns. A handler
/// may interrupt the component, but any other action is refused as busy.
class HttpEventSink {
 public:
  /// Comes before every event: the code page of its texts.
  virtual void OnCodePage(int32_t /*codePage*/) {}

  virtual void OnConnected(Status /*outcome*/, std::string_view /*description*/) {}
  virtual void OnConnectionStatus(std::string_view /*event*/, Status /*code*/, std::string_view /*description*/) {}
  virtual void OnDisconnected(Status /*reason*/, std::string_view /*description*/) {}
  virtual void OnError(Status /*code*/, std::string_view /*description*/) {}
  virtual void OnLog(int32_t /*level*/, std::string_view /*message*/, std::string_view /*type*/) {}

  virtual void OnSSLStatus(std::string_view /*message*/) {}
  /// What is left in `accept` is the verdict.
  virtual void OnServerCertificate(ByteView /*encoded*/, std::string_view /*subject*/, std::string_view /*issuer*/,
                                   std::string_view /*status*/, bool& /*accept*/) {}

  virtual void OnStatus(std::string_view /*version*/, int32_t /*statusCode*/, std::string_view /*description*/) {}
  /// A folded line has an empty name. A failure ends the answer.
  virtual Status OnHeader(std::string_view /*field*/, std::string_view /*value*/) { return kOk; }
  virtual void OnSetCookie(const Cookie& /*cookie*/) {}
  /// The component's URL is the new one already. What is left in `accept` says whether it is fetched.
  virtual void OnRedirect(std::string_view /*location*/, bool& /*accept*/) {}

  virtual void OnStartTransfer(TransferDirection /*direction*/) {}
  /// `percent` is -1 without a total. A NUL follows the text.
  virtual void OnTransfer(TransferDirection /*direction*/, int64_t /*bytesTransferred*/, int32_t /*percent*/,
                          std::string_view /*text*/) {}
  virtual void OnEndTransfer(TransferDirection /*direction*/) {}

 protected:
  ~HttpEventSink() = default;
};

}  // namespace tamble
