/*
 * Writes one record as readable text: a title with direction, kind and size, then a hex dump of
 * the bytes on the wire, and for a protected record a second dump of its plaintext. TraceRecord
 * starts the text afresh and its helpers only append, so the order of the calls is the order of
 * the output.
 */
#include "tls/packet_trace.h"

#include "framework/hex.h"

namespace tamble {
namespace {

constexpr struct {
  HandshakeType type;
  const char* name;
} kMessageNames[] = {
    {HandshakeType::kHelloRequest, "Hello Request"},
    {HandshakeType::kClientHello, "Client Hello"},
    {HandshakeType::kServerHello, "Server Hello"},
    {HandshakeType::kNewSessionTicket, "New Session Ticket"},
    {HandshakeType::kEndOfEarlyData, "End of Early Data"},
    {HandshakeType::kEncryptedExtensions, "Encrypted Extensions"},
    {HandshakeType::kCertificate, "Certificate"},
    {HandshakeType::kServerKeyExchange, "Server Key Exchange"},
    {HandshakeType::kCertificateRequest, "Certificate Request"},
    {HandshakeType::kServerHelloDone, "Server Hello Done"},
    {HandshakeType::kCertificateVerify, "Certificate Verify"},
    {HandshakeType::kClientKeyExchange, "Client Key Exchange"},
    {HandshakeType::kFinished, "Finished"},
};

Status AppendMessageName(ByteView fragment, ByteBuffer& text) {
  TRY(text.AppendString("Handshake Protocol: "));
  const uint8_t first = fragment.empty() ? 0 : fragment.front();
  // The type is the first byte of a handshake message. A record that holds several messages gets
  // the name of the first.
  for (const auto& [type, name] : kMessageNames) {
    if (type == HandshakeType{first}) return text.AppendString(name);
  }
  return text.AppendAll({"Unknown (", first, ')'});
}

Status AppendRecordName(const TlsRecord& record, ByteBuffer& text) {
  switch (record.type) {
    case ContentType::kChangeCipherSpec: return text.AppendString("ChangeCipherSpecProtocol: ChangeCipherSpec");
    case ContentType::kAlert: return text.AppendString("Alert");
    case ContentType::kHandshake: return AppendMessageName(record.fragment, text);
    case ContentType::kApplicationData: return text.AppendString("Application Data Protocol: Application Data");
  }
  // ReadRecord takes the type from the wire unchecked, so values outside the enumeration do arrive
  // here.
  return text.AppendAll({"Unknown SSL Content Type (", static_cast<int>(record.type), ')'});
}

}  // namespace

Status TraceRecord(const TlsRecord& record, ByteView wire, bool isProtected, bool outgoing, ByteBuffer& text) {
  TRY(text.AssignString(outgoing ? "[TLS] Outgoing " : "[TLS] Incoming "));
  TRY(AppendRecordName(record, text));
  // The size includes the five bytes of the record header.
  TRY(text.AppendAll({" (", wire.size(), " bytes)\r\n"}));
  TRY(AppendHexDump(text, wire));
  // The dump above already shows all of an unprotected record.
  if (!isProtected) return kOk;

  ByteBuffer plain;
  // The header is rebuilt around the plaintext, with its length: a 16-byte fragment is shown as 21
  // bytes.
  TRY(AppendRecord(record, plain));
  TRY(text.AppendAll({"\r\n-----Decrypted (", plain.Length(), " bytes)-----\r\n"}));
  return AppendHexDump(text, plain);
}

}  // namespace tamble
