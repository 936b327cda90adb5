#pragma once

#include "net/tls_provider.h"
#include "tls/tls_engine.h"

namespace tamble {

class SslTransport;

/// TLS through our own engine, under the settings of a transport.
class EngineProvider final : public TlsProvider {
 public:
  EngineProvider(SslTransport& transport, TlsOwner& owner) : transport(transport), owner(owner) {}

  Status Start() override;
  Status ReceiveData(ByteView bytes) override { return engine.ReceiveData(bytes); }
  Status Send(ByteView data, size_t& sent) override { return engine.Send(data, sent); }
  Status Flush() override { return engine.Flush(); }
  Status SendCloseNotify() override { return engine.SendAlert(AlertLevel::kWarning, Alert::kCloseNotify); }
  void Stop(bool byPeer) override { engine.OnDisconnected(byPeer); }

  bool ReceivedCloseNotify() const override { return engine.ReceivedCloseNotify(); }
  bool HasPartialRecord() const override { return engine.HasPartialRecord(); }
  std::string_view NegotiatedProtocol() const override { return engine.NegotiatedProtocol(); }

  Status CopySettingsFrom(const EngineProvider& other) { return engine.CopySettingsFrom(other.engine); }

 private:
  SslTransport& transport;
  TlsOwner& owner;
  TlsEngine engine;
};

}  // namespace tamble
