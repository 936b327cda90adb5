// The AS-REQ and the TGS-REQ (RFC 4120, 5.4.1).

#include "auth/kerberos/kdc_exchange.h"
#include "auth/kerberos/kerberos_time.h"
#include "auth/kerberos/pa_data.h"

namespace tamble {
namespace {

/// The options forwarded, proxy, enc-tkt-in-skey, renew and validate, which all presuppose a ticket.
constexpr uint32_t kTgsOnlyOptions = 0x20000000 | 0x08000000 | 0x8 | 0x2 | 0x1;
/// Asks for the longest life that the KDC allows.
constexpr std::string_view kNoEndTime = "19700101000000Z";
constexpr int kNonceBits = 30;

/// SEQUENCE { [0] BOOLEAN TRUE }.
constexpr uint8_t kIncludePac[] = {tag::kSequence, 5, tag::Explicit(0), 3, tag::kBoolean, 1, 0xFF};

Status BuildPaData(DerWriter& der, PaDataType type, ByteView value) {
  TRY(DerOpenConstructed(der));
  TRY(EncodeInteger(der, pa_data::kType, static_cast<int32_t>(type)));
  TRY(EncodeField(der, pa_data::kValue, tag::kOctetString, value));
  return DerCloseConstructed(der);
}

}  // namespace

Status KdcExchange::BuildKdcRequest(MessageType type, ByteBufferBase& request) {
  enum : uint8_t { kPvno = 1, kMsgType, kPaData, kBody };
  DerWriter body;
  TRY(BuildKdcRequestBody(type, body));

  DerWriter der;
  TRY(EncodeMessageHeader(der, kPvno, type));
  if (type == MessageType::kTgsReq || run.preauthenticated || settings.includePac) {
    TRY(OpenSequenceField(der, kPaData));
    TRY(BuildPaDataList(type, body.output, der));
    TRY(CloseSequenceField(der));
  }
  TRY(EncodeElement(der, kBody, body.output));
  TRY(FinishMessage(der, type));
  return request.Assign(der.output);
}

Status KdcExchange::BuildKdcRequestBody(MessageType type, DerWriter& body) {
  enum : uint8_t { kOptions, kCname, kRealm, kSname, kTill = 5, kNonce = 7, kEtypes };
  const bool isAsReq = type == MessageType::kAsReq;
  const uint32_t options = settings.kdcOptions & ~(isAsReq ? kTgsOnlyOptions : 0);
  log.LogVerbose({"KDC Options: ", static_cast<int32_t>(options)});
  log.LogVerbose({"etype: ", settings.EncTypesText()});

  ByteBuffer service;
  TRY(isAsReq ? service.AssignAll({"krbtgt/", settings.realm}) : service.Assign(settings.spn));
  TRY(RandomNumber(kNonceBits, run.nonce));

  TRY(EncodeFlags(body, kOptions, options));
  if (isAsReq) TRY(EncodePrincipalName(body, kCname, NameType::kPrincipal, settings.user.Text()));
  TRY(EncodeField(body, kRealm, tag::kGeneralString, settings.realm));
  TRY(EncodePrincipalName(body, kSname, isAsReq ? NameType::kServiceInstance : NameType::kUnknown, service.Text()));
  TRY(EncodeField(body, kTill, tag::kGeneralizedTime, AsBytes(kNoEndTime)));
  TRY(EncodeInteger(body, kNonce, run.nonce));
  TRY(OpenSequenceField(body, kEtypes));
  for (const EncType encType : settings.encTypes) TRY(DerAppendInteger(body, static_cast<int32_t>(encType)));
  TRY(CloseSequenceField(body));
  return DerWrapInTag(body, tag::kSequence);
}

Status KdcExchange::BuildPaDataList(MessageType type, ByteView body, DerWriter& der) {
  ByteBuffer value;
  if (type == MessageType::kTgsReq) {
    TRY(BuildTgsApReq(Credential(), body, value, owner));
    return BuildPaData(der, PaDataType::kTgsReq, value);
  }
  if (run.preauthenticated) {
    TRY(BuildEncTimestamp(value));
    TRY(BuildPaData(der, PaDataType::kEncTimestamp, value));
  }
  return settings.includePac ? BuildPaData(der, PaDataType::kPacRequest, kIncludePac) : kOk;
}

Status KdcExchange::BuildEncTimestamp(ByteBufferBase& encrypted) {
  SecureByteBuffer key;
  KerberosTime now;
  DerWriter timestamp;
  TRY(LongTermKey(key));
  TRY(KerberosTimeNow(now));
  TRY(EncodeField(timestamp, 0, tag::kGeneralizedTime, now.text));
  TRY(DerWrapInTag(timestamp, tag::kSequence));
  return EncodeEncryptedData({context.encType, key}, KeyUsage::kEncTimestamp, timestamp.output, encrypted, owner);
}

}  // namespace tamble
