#include "support/tls_endpoint.h"

#include <cstdio>
#include <map>

#include "cert/keys/pem.h"
#include "cert/x509/certificate_creation.h"

namespace tamble {

void Must(Status status) {
  if (status.Ok()) return;
  std::fprintf(stderr, "a step of the fixture failed with %d\n", status.Code());
  std::abort();
}

const std::string& TestCertificatePem(const std::string& kind) {
  static std::map<std::string, std::string> made;
  std::string& pem = made[kind];
  if (pem.empty()) {
    KeyStore key;
    X509Certificate certificate;
    ByteBuffer text;
    Must(CreateKeyPairByName(kind, 1024, key));
    Must(CreateCertificate(
        {.subjectKey = &key, .subject = "CN=localhost", .serialHex = "01", .notAfterDays = 1, .hashName = "SHA256"},
        certificate));
    Must(key.EncodePrivateKey(text, true));
    Must(PemEncode(text, kCertificateLabel, certificate.der));
    pem = text.Text();
  }
  return pem;
}

void LoadTestCertificate(const std::string& kind, Certificate& certificate) {
  static std::map<std::string, Certificate> loaded;  // Loading a key takes far longer than a handshake.
  if (!loaded.contains(kind)) Must(loaded[kind].Load(AsBytes(TestCertificatePem(kind))));
  Must(certificate.CopyFrom(loaded[kind]));
}

TlsEndpoint::TlsEndpoint(TlsRole role) {
  Must(engine.ResetSettings(*this, role));
  engine.settings.protocolMask = kTls10Bits | kTls11Bits | kTls12Bits | kTls13Bits;
  Must(engine.settings.tls13KeyShareGroups.AssignString("ecdhe_x25519"));
  Must(engine.settings.serverName.AssignString("localhost"));
}

void TlsEndpoint::Start() {
  outbox = received = log = errorText = "";
  rawSends = completions = renegotiations = 0;
  status = engine.Start();
}

Status TlsEndpoint::Send(std::string_view data) {
  size_t sent = 0;
  return engine.Send(AsBytes(data), sent);
}

Status TlsEndpoint::SendRaw(ByteView bytes, size_t& sent) {
  sent = std::min(room, bytes.size());
  if (room != SIZE_MAX) room -= sent;
  outbox += AsText(bytes.first(sent));
  ++rawSends;
  return sent == bytes.size() ? kOk : kTlsWouldBlock;
}

void TlsEndpoint::OnTlsData(ByteView data) {
  received += AsText(data);
  if (afterData) afterData();
}

void TlsEndpoint::OnPeerCertificate(ByteView /*encoded*/, Certificate& /*certificate*/, uint32_t /*code*/,
                                    std::string_view text, bool& accept) {
  certificateVerdict = text;
  if (duringCertificate) duringCertificate();
  if (!acceptsAnyCertificate) return;
  accept = true;
  errorText.clear();
}

Status TlsEndpoint::OnTlsConnectionRequest(TlsConnectionRequest& request) {
  if (onConnectionRequest) onConnectionRequest(request);
  return kOk;
}

void Exchange(TlsEndpoint& a, TlsEndpoint& b, size_t pieceSize) {
  while (!a.outbox.empty() || !b.outbox.empty()) {
    for (const auto& [from, to] : {std::pair(&a, &b), std::pair(&b, &a)}) {
      const std::string bytes = std::exchange(from->outbox, {});
      for (std::string_view rest = bytes; !rest.empty(); rest = TextFrom(rest, pieceSize)) {
        to->Receive(rest.substr(0, pieceSize));
      }
    }
  }
}

ByteBuffer RepeatedTicketOffer(ByteView ticket, size_t copies, size_t binderLength) {
  ByteStream offer;
  ByteBuffer zeros;
  Must(zeros.ResizeZeroed(binderLength));
  Must(offer.WriteNested(2, [&] {
    for (size_t i = 0; i < copies; ++i) {
      TRY(offer.WriteVector16(ticket));
      TRY(offer.WriteUInt32(0));
    }
    return kOk;
  }));
  Must(offer.WriteNested(2, [&] {
    for (size_t i = 0; i < copies; ++i) TRY(offer.WriteVector8(zeros));
    return kOk;
  }));
  ByteBuffer body;
  Must(body.Assign(offer.View()));
  return body;
}

}  // namespace tamble
