/*
 * Turns the bodies of Certificate, CertificateRequest, CertificateVerify and NewSessionTicket
 * messages into structs and back, and puts the type and length in front of a finished body. The
 * ByteView fields that a reader fills point into the bytes it was given, so those must outlive the
 * struct. Fields go in wire order, and the first failing step ends the call, which can leave the
 * struct partly filled.
 */
#include "tls/handshake_messages.h"

#include "tls/protocol_version.h"

namespace tamble {

Status AppendHandshakeMessage(HandshakeType type, ByteView body, ByteBuffer& out) {
  uint8_t header[kHandshakeHeaderLength] = {static_cast<uint8_t>(type)};
  // The type has the first byte and the length the rest, most significant byte first: a body of
  // 300 bytes ends the header with 01 2C.
  StoreBE(body.size(), MutableByteView(header).subspan(1));
  return out.AppendAll({ByteView(header), body});
}

// The caller sets message.tls13 first, because it decides whether a request context and entry
// extensions are expected. Entries are appended, so a message used before would keep its old ones.
Status ReadCertificate(ByteView body, CertificateMessage& message) {
  ByteReader in(body);
  ByteView list;
  if (message.tls13) TRY(in.ReadVector8(message.requestContext));
  TRY(in.ReadVector24(list));
  for (ByteReader entries(list); !entries.AtEnd();) {
    ByteView certificate;
    ByteView extensions;
    TRY(entries.ReadVector24(certificate));
    if (certificate.empty()) return kMalformedMessage;
    if (message.tls13) {
      TRY(entries.ReadVector16(extensions));
      // Added in step with certificates, so in TLS 1.3 one index names the same entry in both.
      TRY(message.entryExtensions.Append(extensions));
    }
    TRY(message.certificates.AppendBytes(certificate));
  }
  return ExpectEnd(in);
}

Status WriteCertificate(const CertificateMessage& message, ByteStream& out) {
  if (message.tls13) TRY(out.WriteVector8(message.requestContext));
  return out.WriteNested(3, [&] {
    for (const std::string_view certificate : message.certificates) {
      TRY(out.WriteVector24(AsBytes(certificate)));
      if (message.tls13) TRY(out.WriteVector16({}));
    }
    return kOk;
  });
}

Status ReadCertificateRequest13(ByteView body, CertificateRequestMessage& message) {
  ByteReader in(body);
  TRY(in.ReadVector8(message.requestContext));
  TRY(in.ReadVector16(message.extensions));
  return ExpectEnd(in);
}

Status WriteCertificateRequest13(const CertificateRequestMessage& message, ByteStream& out) {
  TRY(out.WriteVector8(message.requestContext));
  return out.WriteVector16(message.extensions);
}

Status ReadDigitallySigned(ByteView bytes, uint16_t version, DigitallySigned& message) {
  ByteReader in(bytes);
  // Below TLS 1.2 message.scheme keeps the value it had.
  if (version >= kTls12) TRY(in.ReadUInt16(message.scheme));
  return ReadVector16Body(in.Rest(), message.signature);
}

Status WriteDigitallySigned(const DigitallySigned& message, uint16_t version, ByteStream& out) {
  if (version >= kTls12) TRY(out.WriteUInt16(message.scheme));
  return out.WriteVector16(message.signature);
}

Status ReadNewSessionTicket(ByteView body, NewSessionTicketMessage& message) {
  ByteReader in(body);
  TRY(in.ReadUInt32(message.lifetime));
  return ReadVector16Body(in.Rest(), message.ticket);
}

Status ReadNewSessionTicket13(ByteView body, NewSessionTicketMessage& message) {
  ByteReader in(body);
  TRY(in.ReadUInt32(message.lifetime));
  TRY(in.ReadUInt32(message.ageAdd));
  TRY(in.ReadVector8(message.nonce));
  TRY(in.ReadVector16(message.ticket));
  if (message.ticket.empty()) return kMalformedMessage;  // RFC 8446, 4.6.1.
  TRY(in.ReadVector16(message.extensions));
  return ExpectEnd(in);
}

Status WriteNewSessionTicket13(const NewSessionTicketMessage& message, ByteStream& out) {
  TRY(out.WriteUInt32(message.lifetime));
  TRY(out.WriteUInt32(message.ageAdd));
  TRY(out.WriteVector8(message.nonce));
  TRY(out.WriteVector16(message.ticket));
  // An empty block is still written, as its two length bytes, since the reader above expects the
  // field.
  return out.WriteVector16(message.extensions);
}

}  // namespace tamble
