#include "auth/kerberos/ap_acceptor.h"

#include "auth/kerberos/ap_reply.h"
#include "auth/kerberos/ap_request.h"
#include "auth/kerberos/context_token.h"
#include "auth/kerberos/kerberos_time.h"
#include "framework/date_time.h"

namespace tamble {
namespace {

constexpr int64_t kAllowedSkewMs = 5 * kMsPerMinute;

constexpr int32_t kAdIfRelevant = 1;
constexpr int32_t kAdEtypeNegotiation = 129;

namespace ticket_part {
enum : uint8_t { kKey = 1, kCrealm, kCname, kStartTime = 6, kEndTime };
}

/// The children of the SEQUENCE in `bytes`; none when it is malformed.
Asn1Node ListIn(ByteView bytes) {
  Asn1Node list;
  return list.Parse(bytes).Ok() ? list : Asn1Node();
}

/// The data of an AuthorizationData entry if it has that type; else nothing.
ByteView AuthorizationDataOf(const BerElement& entry, int32_t type) {
  enum : uint8_t { kAdType, kAdData };
  KerberosFields fields;
  return fields.Parse(entry).Ok() && fields.Holds(kAdType, type) ? fields[kAdData].Content() : ByteView();
}

/// The first supported type that the initiator offers for the acceptor's subkey (RFC 4537).
std::optional<EncType> NegotiatedType(const BerElement& authorizationData) {
  for (const BerElement& outer : ListIn(authorizationData.Bytes())) {
    for (const BerElement& inner : ListIn(AuthorizationDataOf(outer, kAdIfRelevant))) {
      for (const BerElement& offer : ListIn(AuthorizationDataOf(inner, kAdEtypeNegotiation))) {
        if (EncType type{}; ReadEncType(offer, type).Ok() && IsSupportedEncType(type)) return type;
      }
    }
  }
  return std::nullopt;
}

std::optional<int64_t> TimeIn(const BerElement& element) { return ParseKerberosTime(AsText(element.Content())); }

/// One AP-REQ, opened step by step.
class ReceivedApReq {
 public:
  explicit ReceivedApReq(Component& errors) : errors(errors) {}

  Status Parse(ByteView token);
  Status OpenTicket(const Keytab& keytab);
  Status OpenAuthenticator();
  Status CheckTimes();
  Status Establish(GssContext& context);

  bool WantsReply() const { return (options & kApOptionMutualRequired) != 0; }
  Status Reply(GssContext& context, ByteBufferBase& apRep);

 private:
  Status Refuse(std::string_view text) { return errors.SetError(kKerberosInvalid, text); }
  Status ReadServiceName(const BerElement& element, ByteBufferBase& name);

  Component& errors;
  KerberosFields request;
  uint32_t options = 0;
  SecureByteBuffer ticketBytes;
  KerberosFields ticket;
  EncryptionKey sessionKey;
  SecureByteBuffer proofBytes;
  /// The authenticator.
  KerberosFields proof;
};

Status ReceivedApReq::Parse(ByteView token) {
  const BerElement message = UnwrapContextToken(token);
  if (message.Tag() != TagOf(MessageType::kApReq) || request.ParseMessage(message.Bytes()).Failed() ||
      request.Count() != ap_req::kFieldCount) {
    return Refuse("Invalid AP-REQ");
  }
  if (!request.Holds(ap_req::kPvno, kKerberosVersion)) return Refuse("Invalid pvno");
  if (!request.Holds(ap_req::kMsgType, static_cast<int32_t>(MessageType::kApReq))) return Refuse("Invalid msg-type");

  ByteView bits;
  uint8_t flags[sizeof options] = {};
  TRY(request[ap_req::kOptions].ReadBitString(bits));
  ByteReader(bits).ReadUpTo(flags);  // Flags beyond the bits sent are clear.
  options = LoadBE32(flags);
  return (options & kApOptionUseSessionKey) == 0 ? kOk : Refuse("Use-session-key is not supported");
}

Status ReceivedApReq::ReadServiceName(const BerElement& element, ByteBufferBase& name) {
  Asn1Node components;
  TRY(ParsePrincipalName(element, components, errors));
  for (const BerElement& component : components) TRY(name.AppendAll({name.IsEmpty() ? "" : "/", component.Content()}));
  return kOk;
}

Status ReceivedApReq::OpenTicket(const Keytab& keytab) {
  enum : uint8_t { kTicketVno, kRealm, kSname, kEncPart, kFieldCount };
  KerberosFields outer;
  if (outer.ParseMessage(request[ap_req::kTicket].Bytes()).Failed() || outer.Count() != kFieldCount) {
    return Refuse("Invalid Ticket");
  }
  if (!outer.Holds(kTicketVno, kKerberosVersion)) return Refuse("Invalid Ticket: tkt-vno");

  ByteBuffer service;
  EncryptedData part;
  TRY(ReadServiceName(outer[kSname], service));
  TRY(ParseEncryptedData(outer[kEncPart], part));
  const auto* entry = keytab.SelectKey(part.type, AsText(outer[kRealm].Content()), service.Text(), part.keyVersion);
  if (entry == nullptr) return Refuse("Invalid keytab file");

  TRY(KerberosDecrypt(part.type, part.cipher, entry->key, KeyUsage::kTicket, ticketBytes, errors));
  TRY(ticket.ParseMessage(ticketBytes));
  return ParseEncryptionKey(ticket[ticket_part::kKey], sessionKey, errors);
}

Status ReceivedApReq::OpenAuthenticator() {
  EncryptedData part;
  TRY(ParseEncryptedData(request[ap_req::kAuthenticator], part));
  TRY(KerberosDecrypt(sessionKey.type, part.cipher, sessionKey.bytes, KeyUsage::kApAuthenticator, proofBytes, errors));
  TRY(proof.ParseMessage(proofBytes));
  if (!proof.Holds(authenticator::kVno, kKerberosVersion)) return Refuse("Invalid authenticator-vno");

  Asn1Node claimed;
  Asn1Node certified;
  TRY(ParsePrincipalName(proof[authenticator::kCname], claimed, errors));
  TRY(ParsePrincipalName(ticket[ticket_part::kCname], certified, errors));
  const bool sameClient = EqualBytes(claimed.Content(), certified.Content()) &&
                          EqualBytes(proof[authenticator::kCrealm].Content(), ticket[ticket_part::kCrealm].Content());
  return sameClient ? kOk : Refuse("The ticket and authenticator do not match");
}

// A time that cannot be read fails its test.
Status ReceivedApReq::CheckTimes() {
  const int64_t earliest = UtcNowUnixMs() - kAllowedSkewMs;
  const int64_t latest = earliest + 2 * kAllowedSkewMs;
  if (const auto sent = TimeIn(proof[authenticator::kCtime]); !sent || *sent < earliest || *sent > latest) {
    return Refuse("Client time and Server time differs by more than the allowable clock skew");
  }
  if (TimeIn(ticket[ticket_part::kEndTime]).value_or(INT64_MIN) < earliest) return Refuse("The ticket has expired");
  const BerElement start = ticket[ticket_part::kStartTime];
  return start.IsPresent() && TimeIn(start).value_or(INT64_MAX) > latest ? Refuse("The ticket is not yet valid") : kOk;
}

Status ReceivedApReq::Establish(GssContext& context) {
  EncryptionKey key = sessionKey;
  if (const BerElement subkey = proof[authenticator::kSubkey]; subkey.IsPresent()) {
    TRY(ParseEncryptionKey(subkey, key, errors));
  }
  context.gssInitiator = false;
  context.gssKey.Clear();
  context.encType = key.type;
  return context.peerSubkey.Assign(key.bytes);
}

Status ReceivedApReq::Reply(GssContext& context, ByteBufferBase& apRep) {
  context.encType = NegotiatedType(proof[authenticator::kAuthorizationData]).value_or(context.encType);
  context.apRepSubkeyType = context.encType;
  TRY(RandomKey(context.encType, context.gssKey, errors));
  TRY(RandomSequenceNumber(context.apRepSequenceNumber));
  return BuildApRep(proof, sessionKey, context, apRep, errors);
}

}  // namespace

Status AcceptApReq(ByteView token, const Keytab& keytab, AcceptOptions options, GssContext& context,
                   ByteBufferBase& reply, Component& errors) {
  reply.Clear();
  ReceivedApReq request(errors);
  TRY(request.Parse(token));
  TRY(request.OpenTicket(keytab));
  TRY(request.OpenAuthenticator());
  if (options.checkTimes) TRY(request.CheckTimes());
  TRY(request.Establish(context));
  if (!request.WantsReply()) return kOk;
  TRY(request.Reply(context, reply));
  return options.wrapReply ? WrapContextToken(ContextTokenId::kApRep, reply, reply) : kOk;
}

}  // namespace tamble
