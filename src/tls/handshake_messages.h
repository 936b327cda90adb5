#pragma once

// The handshake messages after the hellos that have more than one field. Readers take a message's body, give views of
// it, and refuse bytes after the last field. An extension block is given as it stands, for the engine to read with the
// rules of its message.

#include "framework/packed_string_list.h"
#include "tls/extensions.h"
#include "tls/protocol.h"

namespace tamble {

/// Appends the type, the length and the body.
Status AppendHandshakeMessage(HandshakeType type, ByteView body, ByteBuffer& out);

struct CertificateMessage {
  /// TLS 1.3 adds the request context, and extensions to each certificate. We send none and use none.
  bool tls13 = false;
  ByteView requestContext;
  /// In DER, the sender's own first.
  PackedStringList certificates;
  /// In TLS 1.3, the block of each entry.
  Vector<ByteView> entryExtensions;
};

Status ReadCertificate(ByteView body, CertificateMessage& message);
Status WriteCertificate(const CertificateMessage& message, ByteStream& out);

/// The TLS 1.3 form.
struct CertificateRequestMessage {
  ByteView requestContext;
  ByteView extensions;
};

Status ReadCertificateRequest13(ByteView body, CertificateRequestMessage& message);
Status WriteCertificateRequest13(const CertificateRequestMessage& message, ByteStream& out);

/// The body of a CertificateVerify, and the end of a ServerKeyExchange.
struct DigitallySigned {
  /// On the wire only from TLS 1.2 on.
  uint16_t scheme = 0;
  ByteView signature;
};

Status ReadDigitallySigned(ByteView bytes, uint16_t version, DigitallySigned& message);
Status WriteDigitallySigned(const DigitallySigned& message, uint16_t version, ByteStream& out);

struct NewSessionTicketMessage {
  /// In seconds.
  uint32_t lifetime = 0;
  ByteView ticket;

  // TLS 1.3 only.
  uint32_t ageAdd = 0;
  ByteView nonce;
  ByteView extensions;
};

Status ReadNewSessionTicket(ByteView body, NewSessionTicketMessage& message);
Status ReadNewSessionTicket13(ByteView body, NewSessionTicketMessage& message);
Status WriteNewSessionTicket13(const NewSessionTicketMessage& message, ByteStream& out);

}  // namespace tamble
