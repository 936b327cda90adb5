#include "auth/kerberos/kdc_exchange.h"

#include "auth/kerberos/context_token.h"
#include "auth/kerberos/credential_cache.h"
#include "framework/code_page.h"
#include "framework/hex.h"
#include "framework/unicode.h"

namespace tamble {

using enum KerberosMessageState;

void KdcExchange::Clear() {
  state = kIdle;
  run = {};
  context.encType = EncType::kNone;
  context.sessionKey.Clear();
  context.peerSubkey.Clear();
}

Status KdcExchange::Advance(ByteBufferBase& request) {
  request.Clear();
  switch (state) {
    case kIdle:
      if (!settings.credentialsCacheFile.IsEmpty()) {
        TRY(UseCachedTicket());
        return Request(MessageType::kTgsReq, request);
      }
      if (settings.user.IsEmpty() || settings.realm.IsEmpty())
        return owner.SetError(kKerberosBadUser, "Invalid username.");
      return Request(MessageType::kAsReq, request);
    case kResendAsReq: return Request(MessageType::kAsReq, request);
    case kSendTgsReq: return Request(MessageType::kTgsReq, request);
    case kBuildApReq: return BuildAuthToken();
    case kAsReqSent:
    case kTgsReqSent:
    case kDone: break;
  }
  return kOk;
}

Status KdcExchange::UseCachedTicket() {
  CredentialCache cache(settings.user.Text(), settings.realm.Text(), log, owner);
  TRY(cache.Load(settings.credentialsCacheFile.Text()));
  if (const CachedCredential* credential = cache.FindCachedCredential()) {
    TRY(settings.SetUser(credential->client.Text()));
    TRY(run.ticket.Assign(credential->ticket));
    TRY(context.sessionKey.Assign(credential->key));
    context.encType = credential->keyType;
  }
  log.LogInfo({"Kerberos Credentials Cache file is set, AS-Req will not be sent."});
  return kOk;
}

Status KdcExchange::Request(MessageType type, ByteBufferBase& request) {
  const bool isAsReq = type == MessageType::kAsReq;
  TRY(BuildKdcRequest(type, request));
  log.LogPacket(PacketDirection::kSent, isAsReq ? "KRB_AS_REQ" : "KRB_TGS_REQ", request);
  state = isAsReq ? kAsReqSent : kTgsReqSent;
  return kOk;
}

Status KdcExchange::BuildAuthToken() {
  ByteBuffer gssChecksum;
  ByteBuffer apReq;
  TRY(AppendFromHex(gssChecksum, settings.gssChecksumHex.Text()));
  TRY(RandomSequenceNumber(context.sequenceNumber));
  TRY(BuildServiceApReq(Credential(), gssChecksum, context.sequenceNumber, apReq, owner));
  TRY(WrapContextToken(ContextTokenId::kApReq, apReq, run.authToken));
  state = kDone;
  return kOk;
}

TicketCredential KdcExchange::Credential() const {
  return {settings.user.Text(), settings.realm.Text(), run.ticket, {context.encType, context.sessionKey}};
}

// The long-term key.

const KeytabEntry* KdcExchange::KeytabKey(EncType type) const {
  return keytab.SelectKey(type, settings.realm.Text(), settings.user.Text());
}

bool KdcExchange::CanUse(EncType type) const {
  return settings.encTypes.Contains(type) && (!keytab.HasFile() || KeytabKey(type) != nullptr);
}

Status KdcExchange::SetEncType(EncType type) {
  if (!CanUse(type)) return RefuseTypes();
  context.encType = type;
  return keytab.HasFile() ? settings.realm.Assign(KeytabKey(type)->realm) : kOk;
}

Status KdcExchange::RefuseTypes() {
  log.LogInfo({"Encryption type could not be matched"});
  return owner.SetError(kKerberosIntegrity, "Cannot find encryption type match with server.");
}

Status KdcExchange::LongTermKey(ByteBufferBase& key) {
  if (const KeytabEntry* entry = KeytabKey(context.encType)) return key.Assign(entry->key);

  if (run.salt.IsEmpty()) {  // RFC 4120, 4.
    const SplitText name = SplitPrincipalName(settings.user.Text());
    TRY(run.salt.AssignAll({settings.realm, name.before, name.after}));
  }
  SecureByteBuffer password;
  TRY(AssignWideFromMultiByte(password, settings.password.Text(), static_cast<uint32_t>(owner.GetCodePage())));
  if (context.encType != EncType::kRc4Hmac) TRY(Utf16LeToUtf8(password));
  return StringToKey(context.encType, password, run.salt, run.s2kParams, key, owner);
}

}  // namespace tamble
