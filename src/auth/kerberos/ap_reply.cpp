#include "auth/kerberos/ap_reply.h"

#include "auth/kerberos/ap_request.h"
#include "auth/kerberos/context_token.h"
#include "auth/kerberos/reply_part.h"

namespace tamble {
namespace {

namespace ap_rep {
enum : uint8_t { kPvno, kMsgType, kEncPart };
}

namespace ap_rep_part {
enum : uint8_t { kCtime, kCusec, kSubkey, kSeqNumber };
}

Status ParseApRep(ByteView token, EncryptedData& part, Component& errors) {
  const auto refuse = [&](std::string_view text) { return errors.SetError(kKerberosInvalid, text); };
  const BerElement message = UnwrapContextToken(token);
  if (!message.IsPresent()) return refuse("Invalid AP-REQ");  // The text deliberately names the other message.
  if (message.Tag() != TagOf(MessageType::kApRep)) return refuse(kErrorResponseText);

  KerberosFields fields;
  TRY(fields.ParseMessage(message.Bytes()));
  if (!fields.Holds(ap_rep::kPvno, kKerberosVersion)) return refuse("Error response: invalid pvno");
  if (!fields.Holds(ap_rep::kMsgType, static_cast<int32_t>(MessageType::kApRep))) {
    return refuse("Error response: invalid msg-type");
  }
  return ParseEncryptedData(fields[ap_rep::kEncPart], part);
}

}  // namespace

Status BuildApRep(const KerberosFields& authenticatorFields, const EncryptionKey& sessionKey, const GssContext& context,
                  ByteBufferBase& apRep, Component& errors) {
  DerWriter part;
  ByteBuffer encrypted;
  TRY(EncodeElement(part, ap_rep_part::kCtime, authenticatorFields[authenticator::kCtime].Bytes()));
  TRY(EncodeElement(part, ap_rep_part::kCusec, authenticatorFields[authenticator::kCusec].Bytes()));
  TRY(EncodeEncryptionKey(part, ap_rep_part::kSubkey, {context.apRepSubkeyType, context.gssKey}));
  TRY(EncodeInteger(part, ap_rep_part::kSeqNumber, context.apRepSequenceNumber));
  TRY(FinishMessage(part, MessageType::kEncApRepPart));
  TRY(EncodeEncryptedData(sessionKey, KeyUsage::kApReply, part.output, encrypted, errors));

  DerWriter der;
  TRY(EncodeMessageHeader(der, ap_rep::kPvno, MessageType::kApRep));
  TRY(EncodeElement(der, ap_rep::kEncPart, encrypted));
  TRY(FinishMessage(der, MessageType::kApRep));
  return apRep.Assign(der.output);
}

Status ParseApRepToken(ByteView token, GssContext& context, KerberosLog& log, Component& errors) {
  EncryptedData part;
  SecureByteBuffer plaintext;
  KerberosFields fields;
  TRY(ParseApRep(token, part, errors));
  TRY(DecryptReplyPart(part.cipher, {context.encType, context.sessionKey}, KeyUsage::kApReply, plaintext, log, errors));
  TRY(fields.ParseMessage(plaintext));

  if (const BerElement element = fields[ap_rep_part::kSubkey]; element.IsPresent()) {
    EncryptionKey subkey;
    TRY(ParseEncryptionKey(element, subkey, errors));
    TRY(context.gssKey.Assign(subkey.bytes));
    context.apRepSubkeyType = subkey.type;
  }
  const BerElement sequenceNumber = fields[ap_rep_part::kSeqNumber];
  return sequenceNumber.IsPresent() ? sequenceNumber.ReadInteger(context.apRepSequenceNumber) : kOk;
}

}  // namespace tamble
