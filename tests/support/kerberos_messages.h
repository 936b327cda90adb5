#pragma once

// The KDC's and the administrator's side of Kerberos for tests and fuzzers, written without the library's DER writer.

#include <cstdlib>
#include <string>
#include <vector>

#include "auth/kerberos/kdc_exchange.h"

namespace tamble::krb {

using Bytes = std::string;

inline Bytes Str(ByteView bytes) { return Bytes(AsText(bytes)); }

inline Bytes BigEndian(uint64_t value, size_t width) {
  Bytes bytes(width, 0);
  StoreBE(value, {reinterpret_cast<uint8_t*>(bytes.data()), width});
  return bytes;
}
inline Bytes Counted(size_t width, const Bytes& bytes) { return BigEndian(bytes.size(), width) + bytes; }

inline Bytes Element(uint8_t tag, const Bytes& content) { return BigEndian(tag << 8 | 0x84, 2) + Counted(4, content); }
inline Bytes Integer(int32_t value) { return Element(tag::kInteger, BigEndian(static_cast<uint32_t>(value), 4)); }
inline Bytes Integer(EncType type) { return Integer(static_cast<int32_t>(type)); }
inline Bytes Octets(const Bytes& content) { return Element(tag::kOctetString, content); }
inline Bytes Sequence(const Bytes& content) { return Element(tag::kSequence, content); }
/// Nothing for an empty element, which so leaves an optional field out.
inline Bytes Field(uint8_t number, const Bytes& element) {
  return element.empty() ? "" : Element(tag::Explicit(number), element);
}
inline Bytes Message(uint8_t number, const Bytes& fields) {
  return Element(tag::Application(number), Sequence(fields));
}
inline Bytes Name(const Bytes& component) {
  return Sequence(Field(0, Integer(1)) + Field(1, Sequence(Element(tag::kGeneralString, component))));
}

struct Key {
  Bytes Encoded() const { return Sequence(Field(0, Integer(type)) + Field(1, Octets(bytes))); }
  /// An EncryptedData.
  Bytes Seal(KeyUsage usage, const Bytes& plaintext) const {
    Component errors;
    ByteBuffer cipher;
    if (KerberosEncrypt(type, AsBytes(plaintext), AsBytes(bytes), usage, cipher, errors).Failed()) std::abort();
    return Sequence(Field(0, Integer(type)) + Field(2, Octets(Str(cipher))));
  }

  EncType type;
  Bytes bytes;
};

inline Key KeyOf(EncType type, char filler) { return {type, Bytes(FindEncType(type)->keySize, filler)}; }

inline Bytes PaData(int32_t type, const Bytes& value) {
  return Sequence(Field(1, Integer(type)) + Field(2, Octets(value)));
}

inline Bytes KrbError(int32_t code, const Bytes& paData = "") {
  return Message(30, Field(6, Integer(code)) + (paData.empty() ? "" : Field(12, Octets(Sequence(paData)))));
}

/// An AS-REP (11) or a TGS-REP (13).
inline Bytes KdcReply(uint8_t type, const Bytes& encryptedPart, const Bytes& paData = "") {
  return Message(type,
                 Field(2, paData.empty() ? "" : Sequence(paData)) + Field(5, Message(1, "")) + Field(6, encryptedPart));
}

/// An initial context token for the service "host" of the realm "R".
inline Bytes ApReqToken(uint8_t options, const Bytes& encryptedTicketPart, const Bytes& encryptedAuthenticator) {
  const Bytes ticket = Message(1, Field(0, Integer(5)) + Field(1, Element(tag::kGeneralString, "R")) +
                                      Field(2, Name("host")) + Field(3, encryptedTicketPart));
  const Bytes apReq = Message(14, Field(0, Integer(5)) + Field(1, Integer(14)) +
                                      Field(2, Element(tag::kBitString, BigEndian(uint64_t{options} << 24, 5))) +
                                      Field(3, ticket) + Field(4, encryptedAuthenticator));
  return Element(0x60, "\x06\x09\x2A\x86\x48\x86\xF7\x12\x01\x02\x02" + BigEndian(0x0100, 2) + apReq);
}

/// An entry of a keytab of version 2; `tail` follows the key.
inline Bytes KeytabRecord(const Bytes& name, const Bytes& realm, uint8_t version, const Key& key,
                          const Bytes& tail = "") {
  return Counted(4, BigEndian(1, 2) + Counted(2, realm) + Counted(2, name) + BigEndian(1, 4) + BigEndian(0, 4) +
                        BigEndian(version, 1) + BigEndian(static_cast<uint32_t>(key.type), 2) + Counted(2, key.bytes) +
                        tail);
}
inline const Bytes kKeytabStart = "\x05\x02";

struct RecordedLog final : KerberosLog {
  void Log(int32_t /*level*/, std::string_view line, std::string_view /*type*/) override { (text += line) += '\n'; }
  void LogPacket(PacketDirection /*direction*/, std::string_view description, ByteView /*message*/) override {
    Log(0, description, "");
  }

  std::string text;
};

/// alice@R, with the password "secret", asking for "HTTP/web".
struct Client {
  explicit Client(std::string_view encTypes = "*") {
    settings.SetUser("alice@R").Ignore();
    settings.password.AssignString("secret").Ignore();
    settings.spn.AssignString("HTTP/web").Ignore();
    settings.SetEncryptionTypes(encTypes, errors).Ignore();
  }

  /// Hands over a reply, and takes the next step.
  Status Receive(const Bytes& reply) {
    TRY(exchange.ParseKdcReply(AsBytes(reply)));
    return exchange.Advance(request);
  }

  KerberosFields RequestBody() const {
    KerberosFields fields;
    KerberosFields body;
    if (fields.ParseMessage(request).Ok()) body.Parse(fields[4]).Ignore();
    return body;
  }

  /// The plaintext that answers the last request.
  Bytes ReplyPart(const Key& sessionKey) const {
    return Message(25, Field(0, sessionKey.Encoded()) + Field(2, Str(RequestBody()[7].Bytes())));
  }

  KerberosSettings settings;
  Keytab keytab;
  GssContext context;
  RecordedLog log;
  Component errors;
  KdcExchange exchange{settings, keytab, context, log, errors};
  ByteBuffer request;
};

}  // namespace tamble::krb
