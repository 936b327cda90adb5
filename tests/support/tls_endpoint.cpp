#include "support/tls_endpoint.h"

#include <cstdio>
#include <map>

#include "cert/der/asn1_node.h"
#include "cert/der/der_writer.h"
#include "cert/keys/pem.h"
#include "cert/x509/certificate_creation.h"
#include "framework/hex.h"

namespace tamble {

void Must(Status status) {
  if (status.Ok()) return;
  std::fprintf(stderr, "a step of the fixture failed with %d\n", status.Code());
  std::abort();
}

namespace {

/// The AlgorithmIdentifiers of RSASSA-PSS keys: one bound to nothing more, and one bound to SHA-384, MGF1 with SHA-384
/// and a salt of 48 bytes (RFC 4055, 3.1).
const std::map<std::string, std::string, std::less<>> kPssAlgorithms = {
    {"RSA-PSS", "300b06092a864886f70d01010a"},
    {"RSA-PSS-SHA384",
     "303d06092a864886f70d01010a3030a00d300b0609608648016503040202"
     "a11a301806092a864886f70d010108300b0609608648016503040202a203020130"},
};

/// `der` with the element at `index` replaced.
ByteBuffer Replaced(ByteView der, size_t index, ByteView replacement) {
  Asn1Node fields;
  DerWriter out;
  Must(fields.Parse(der));
  Must(DerOpenConstructed(out));
  for (size_t i = 0; i < fields.ChildCount(); ++i)
    Must(out.output.Append(i == index ? replacement : fields.Child(i).Bytes()));
  Must(DerCloseConstructed(out));
  ByteBuffer result;
  Must(result.Assign(out.output));
  return result;
}

/// The same key in a certificate and a PrivateKeyInfo that name it as an RSASSA-PSS key. The certificate is signed
/// again, as before, with PKCS #1 v1.5.
void MarkAsPss(ByteView algorithm, const KeyStore& key, X509Certificate& certificate, ByteBuffer& privateKey) {
  Asn1Node parts;
  Asn1Node tbs;
  Asn1Node publicKey;
  Must(parts.Parse(certificate.der));
  Must(tbs.Parse(parts.Child(0)));
  constexpr size_t kPublicKeyField = 6;  // After the version, the serial, the signature, issuer, validity and subject.
  Must(publicKey.Parse(tbs.Child(kPublicKeyField)));
  const ByteBuffer newTbs =
      Replaced(parts.Child(0).Bytes(), kPublicKeyField, Replaced(tbs.Child(kPublicKeyField).Bytes(), 0, algorithm));
  ByteBuffer hash;
  ByteBuffer signature;
  Must(HashOneShotByName("SHA256", newTbs, hash));
  Must(key.SignHash(hash, {.hashName = "SHA256"}, signature));
  DerWriter out;
  Must(DerOpenConstructed(out));
  Must(out.output.Append(newTbs));
  Must(out.output.Append(parts.Child(1).Bytes()));
  Must(DerAppendBitString(out, signature));
  Must(DerCloseConstructed(out));
  Must(certificate.der.Assign(out.output));

  ByteBuffer encoded;
  Must(key.EncodePrivateKey(encoded, false));
  constexpr size_t kAlgorithmField = 1;
  privateKey = Replaced(encoded, kAlgorithmField, algorithm);
}

}  // namespace

const std::string& TestCertificatePem(const std::string& kind) {
  static std::map<std::string, std::string> made;
  std::string& pem = made[kind];
  if (pem.empty()) {
    const auto pss = kPssAlgorithms.find(kind);
    KeyStore key;
    X509Certificate certificate;
    ByteBuffer text;
    Must(CreateKeyPairByName(pss != kPssAlgorithms.end() ? "RSA" : kind, 1024, key));
    Must(CreateCertificate(
        {.subjectKey = &key, .subject = "CN=localhost", .serialHex = "01", .notAfterDays = 1, .hashName = "SHA256"},
        certificate));
    if (pss != kPssAlgorithms.end()) {
      ByteBuffer algorithm;
      ByteBuffer privateKey;
      Must(AppendFromHex(algorithm, pss->second));
      MarkAsPss(algorithm, key, certificate, privateKey);
      Must(PemEncode(text, kPrivateKeyLabel, privateKey));
    } else {
      Must(key.EncodePrivateKey(text, true));
    }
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
