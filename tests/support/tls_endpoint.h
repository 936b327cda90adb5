#pragma once

// A TlsEngine with an owner that writes everything down, and certificates for it.

#include <functional>
#include <string>

#include "tls/tls_engine.h"

namespace tamble {

/// Ends the program when something fails that is not under test.
void Must(Status status);

/// Gives `certificate` a self-signed certificate with a key of a kind that CreateKeyPairByName knows, or an RSA key
/// that the certificate and the key file name as an RSASSA-PSS key: "RSA-PSS", or "RSA-PSS-SHA384" with its parameters.
/// The key of each kind is made once.
void LoadTestCertificate(const std::string& kind, Certificate& certificate);
/// The same as PEM text.
const std::string& TestCertificatePem(const std::string& kind);

class TlsEndpoint : public TlsOwner {
 public:
  /// All versions from TLS 1.0 on, and one cheap key share.
  explicit TlsEndpoint(TlsRole role);
  virtual ~TlsEndpoint() = default;

  /// Forgets the last connection and starts the next.
  void Start();
  void Receive(std::string_view bytes) { status = engine.ReceiveData(AsBytes(bytes)); }
  Status Send(std::string_view data);
  bool Logged(std::string_view text) const { return Contains(log, text); }

  Status SendRaw(ByteView bytes, size_t& sent) override;
  void OnTlsData(ByteView data) override;
  void OnTlsHandshakeComplete() override { ++completions; }
  void OnTlsRenegotiated() override { ++renegotiations; }
  void OnTlsLog(std::string_view text) override { log.append(text).push_back('\n'); }
  void SetTlsError(Status /*code*/, std::string_view text) override { errorText = text; }
  void OnPeerCertificate(ByteView encoded, Certificate& certificate, uint32_t code, std::string_view text,
                         bool& accept) override;
  Status OnTlsConnectionRequest(TlsConnectionRequest& request) override;

  TlsEngine engine;
  /// Whether to overrule the engine's distrust of the self-signed certificates.
  bool acceptsAnyCertificate = true;
  /// How much more the make-believe socket takes.
  size_t room = SIZE_MAX;
  std::function<void()> afterData;
  std::function<void()> duringCertificate;
  std::function<void(TlsConnectionRequest&)> onConnectionRequest;

  /// Of the last Start or Receive.
  Status status;
  std::string outbox;
  int rawSends = 0;
  std::string received;
  std::string log;
  std::string errorText;
  std::string certificateVerdict;
  int completions = 0;
  int renegotiations = 0;
};

/// Carries bytes both ways, in pieces of that size, until neither side has more to say.
void Exchange(TlsEndpoint& a, TlsEndpoint& b, size_t pieceSize = SIZE_MAX);

/// The body of a pre_shared_key extension that offers one ticket again and again, each time with a binder of zeros.
ByteBuffer RepeatedTicketOffer(ByteView ticket, size_t copies, size_t binderLength);

}  // namespace tamble
