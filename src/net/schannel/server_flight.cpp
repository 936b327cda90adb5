#include "net/schannel/server_flight.h"

#include "tls/cipher_suite_text.h"
#include "tls/hello_messages.h"
#include "tls/protocol_version.h"
#include "tls/record.h"

namespace tamble {
namespace {

Status ReadFirstCertificate(ByteView message, ByteBuffer& der) {
  ByteView list, first;
  if (ByteReader(message).ReadVector24(list).Failed() || ByteReader(list).ReadVector24(first).Failed()) return kFailed;
  return der.Assign(first);
}

}  // namespace

Status ServerHelloLogTexts(ByteView records, ServerHelloTexts& texts) {
  ByteBuffer storage, suite;
  ServerHelloMessage hello;
  TlsRecord first;
  ByteReader in(records);
  TRY(ReadLeadingServerHello(records, storage, hello));
  TRY(ReadRecord(in, first));
  texts.recordLength = first.fragment.size();

  uint16_t version = 0;
  if (SelectedVersion(hello, version).Failed()) return kFailed;
  TRY(SelectedVersionText(version, texts.versionText));
  TRY(CipherSuiteText(hello.cipherSuite, suite));
  TRY(texts.suiteText.AssignAll({"Selected Cipher Suite: ", suite}));
  TRY(texts.suiteName.AssignString(SplitAtChar(suite.Text(), ' ').before));
  const Status status = SelectedAlpn(hello, texts.protocol);
  return status == kMalformedMessage || status == kNotEnoughData ? kFailed : status;
}

Status ParseServerCertificateRecord(ByteView records, ByteBuffer& der) {
  ByteBuffer messages;
  TlsRecord record{ContentType::kHandshake};
  for (ByteReader in(records); ReadRecord(in, record).Ok() && record.type == ContentType::kHandshake;) {
    TRY(messages.Append(record.fragment));
  }
  HandshakeType type{};
  ByteView body;
  for (ByteReader in(messages); in.ReadUInt8(type).Ok() && in.ReadVector24(body).Ok();) {
    if (type == HandshakeType::kCertificate) return ReadFirstCertificate(body, der);
  }
  return record.type == ContentType::kHandshake ? kNotEnoughData : kFailed;
}

}  // namespace tamble
