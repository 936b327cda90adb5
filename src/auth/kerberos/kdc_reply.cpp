// The AS-REP, the TGS-REP and the KRB-ERROR (RFC 4120, 5.4.2 and 5.9.1). Only their encrypted parts prove where they
// come from: anybody may have written the rest.

#include "auth/kerberos/kdc_errors.h"
#include "auth/kerberos/kdc_exchange.h"
#include "auth/kerberos/pa_data.h"
#include "auth/kerberos/reply_part.h"

namespace tamble {
namespace {

namespace kdc_rep {
enum : uint8_t { kPaData = 2, kTicket = 5, kEncPart };
}

/// "RC4-HMAC (23)".
ByteBuffer Describe(EncType type) {
  ByteBuffer text;
  text.AssignAll({EncTypeName(type), " (", static_cast<int32_t>(type), ')'}).Ignore();
  text.ToUpper();
  return text;
}

}  // namespace

using enum KerberosMessageState;

Status KdcExchange::ParseKdcReply(ByteView reply) {
  const bool wantsAsRep = state == kAsReqSent;
  const std::optional<uint8_t> replyTag = ByteReader(reply).PeekByteAt(0);
  if (replyTag == TagOf(MessageType::kError)) {
    log.LogPacket(PacketDirection::kReceived, "KRB_ERROR", reply);
    return HandleKrbError(reply);
  }
  if (replyTag != TagOf(wantsAsRep ? MessageType::kAsRep : MessageType::kTgsRep)) {
    log.LogPacket(PacketDirection::kReceived, kErrorResponseText, reply);
    return owner.SetError(kKdcBadReply, kErrorResponseText);
  }
  log.LogPacket(PacketDirection::kReceived, wantsAsRep ? "KRB_AS_REP" : "KRB_TGS_REP", reply);
  TRY(ParseKdcRep(reply, wantsAsRep));
  state = wantsAsRep ? kSendTgsReq : kBuildApReq;
  return kOk;
}

// Tickets.

Status KdcExchange::ParseKdcRep(ByteView reply, bool isAsRep) {
  KerberosFields fields;
  EncryptedData part;
  SecureByteBuffer key;
  TRY(fields.ParseMessage(reply));
  TRY(fields[kdc_rep::kTicket].ReadWhole(run.ticket));
  TRY(ParseEncryptedData(fields[kdc_rep::kEncPart], part));
  TRY(isAsRep ? ChooseReplyKey(fields, part.type, key) : key.Assign(context.sessionKey));

  const std::string_view partName = isAsRep ? "AS Reply Part" : "TGS Reply Part";
  const KeyUsage usage = isAsRep ? KeyUsage::kAsReply : KeyUsage::kTgsReply;
  SecureByteBuffer plaintext;
  log.LogInfo({"Decrypting Encrypted ", partName});
  TRY(DecryptReplyPart(part.cipher, {context.encType, key}, usage, plaintext, log, owner));
  log.LogInfo({"Parsing Decrypted ", partName});
  return ParseEncKdcRepPart(plaintext);
}

Status KdcExchange::ChooseReplyKey(const KerberosFields& reply, EncType type, ByteBufferBase& key) {
  if (const BerElement paData = reply[kdc_rep::kPaData]; paData.IsPresent()) {
    Asn1Node hints;
    TRY(hints.Parse(paData));
    if (hints.ChildCount() > 0) TRY(ApplyPaDataHint(hints.Child(0)));
  }
  TRY(CheckEncType(type, owner));
  TRY(SetEncType(type));
  return LongTermKey(key);
}

Status KdcExchange::ParseEncKdcRepPart(ByteView plaintext) {
  enum : uint8_t { kKey, kLastReq, kNonce };
  KerberosFields fields;
  EncryptionKey key;
  TRY(fields.ParseMessage(plaintext));
  TRY(ParseEncryptionKey(fields[kKey], key, owner));
  if (!fields.Holds(kNonce, run.nonce)) return owner.SetError(kKdcBadReply, kErrorResponseText);  // A replay.
  context.encType = key.type;
  log.LogVerbose({"Encryption type: ", Describe(key.type)});
  return context.sessionKey.Assign(key.bytes);
}

// Errors.

Status KdcExchange::HandleKrbError(ByteView reply) {
  enum : uint8_t { kErrorCode = 6, kErrorData = 12 };
  KerberosFields fields;
  int32_t code = 0;
  TRY(fields.ParseMessage(reply));
  TRY(fields[kErrorCode].ReadInteger(code));
  log.LogInfo({"Error: ", KdcErrorName(code), " : ", KdcErrorText(code)});

  // It is granted once, or a KDC could keep the client asking for ever.
  if (code == kKdcErrPreauthRequired && state == kAsReqSent && !run.preauthenticated) {
    return PreparePreauthentication(fields[kErrorData]);
  }
  return owner.SetError(kKdcError, {"Received KRB-ERROR response. Error Code: ", Hex(code), " (", KdcErrorName(code),
                                    "). ", KdcErrorText(code), "."});
}

Status KdcExchange::PreparePreauthentication(const BerElement& errorData) {
  // Hints that cannot be read count as none.
  if (Asn1Node hints; hints.Parse(errorData.Content()).Ok()) {
    for (const BerElement& hint : hints) {
      if (ApplyPaDataHint(hint).Failed()) break;
    }
  }
  if (context.encType == EncType::kNone) {
    if (run.typesHinted || settings.encTypes.IsEmpty()) return RefuseTypes();
    TRY(SetEncType(settings.encTypes.Contains(EncType::kRc4Hmac) ? EncType::kRc4Hmac : settings.encTypes[0]));
  }
  run.preauthenticated = true;
  state = kResendAsReq;
  return kOk;
}

// Hints on how the long-term key is made.

Status KdcExchange::ApplyPaDataHint(const BerElement& paData) {
  KerberosFields fields;
  int32_t type = 0;
  ByteView value;
  TRY(fields.Parse(paData));
  TRY(fields[pa_data::kType].ReadInteger(type));
  TRY(fields[pa_data::kValue].ReadContent(value));
  switch (PaDataType{type}) {
    case PaDataType::kPasswordSalt: return run.salt.Assign(value);
    case PaDataType::kEncTimestamp:
    case PaDataType::kSamChallenge:
    case PaDataType::kEtypeInfo:
    case PaDataType::kEtypeInfo2: return value.empty() ? kOk : ApplyTypeHints(value);
    default: return kOk;
  }
}

Status KdcExchange::ApplyTypeHints(ByteView entryList) {
  enum : uint8_t { kEtype, kSalt, kS2kParams };
  Asn1Node entries;
  TRY(entries.Parse(entryList));
  for (const BerElement& entry : entries) {
    KerberosFields fields;
    EncType type = EncType::kNone;
    TRY(fields.Parse(entry));
    TRY(ReadEncType(fields[kEtype], type));
    run.typesHinted = true;
    if (CanUse(type)) return TakeTypeHint(type, fields[kSalt].Content(), fields[kS2kParams].Content());
  }
  return kOk;
}

Status KdcExchange::TakeTypeHint(EncType type, ByteView salt, ByteView s2kParams) {
  TRY(SetEncType(type));
  log.LogVerbose(
      {keytab.HasFile() ? "Encryption type match. " : "", "Current encryption type is ", Describe(type), '.'});
  if (!salt.empty()) {
    TRY(run.salt.Assign(salt));
    log.LogVerbose({"Current salt is \"", salt, "\"."});
  }
  return run.s2kParams.Assign(s2kParams);
}

}  // namespace tamble
