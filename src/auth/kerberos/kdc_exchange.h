#pragma once

#include "auth/kerberos/ap_request.h"
#include "auth/kerberos/gss_context.h"
#include "auth/kerberos/kerberos_log.h"
#include "auth/kerberos/kerberos_settings.h"
#include "auth/kerberos/keytab.h"

namespace tamble {

enum class KerberosMessageState {
  kIdle,
  /// An AS-REP or a KRB-ERROR is expected.
  kAsReqSent,
  /// The ticket-granting ticket is held.
  kSendTgsReq,
  kTgsReqSent,
  /// The service's ticket is held.
  kBuildApReq,
  /// The KDC has asked for pre-authentication.
  kResendAsReq,
  kDone,
};

/// One client's way from a password, a keytab or a cached ticket to the token for a service (RFC 4120, 3.1 to 3.3).
/// It has no socket: the owner sends the requests that Advance gives, and hands the replies to ParseKdcReply.
class KdcExchange {
 public:
  /// `owner` has the code page and takes the error texts. The user and the realm of `settings` become those of a
  /// cached ticket, and the realm that of a keytab's key.
  KdcExchange(KerberosSettings& settings, const Keytab& keytab, GssContext& context, KerberosLog& log, Component& owner)
      : settings(settings), keytab(keytab), context(context), log(log), owner(owner) {}

  /// Forgets all of an earlier exchange, and its keys in the context.
  void Clear();
  /// Takes the step that is due, if any. `request` is what to send, or empty.
  Status Advance(ByteBufferBase& request);
  /// Only while AwaitsReply.
  Status ParseKdcReply(ByteView reply);
  /// Goes back to kIdle. The token and the session key stay.
  void End() { state = KerberosMessageState::kIdle; }

  KerberosMessageState State() const { return state; }
  bool AwaitsReply() const {
    return state == KerberosMessageState::kAsReqSent || state == KerberosMessageState::kTgsReqSent;
  }
  /// The GSS-API initial context token; empty until kDone.
  ByteView AuthToken() const { return run.authToken; }

 private:
  /// All that ends with one exchange.
  struct Run {
    ByteBuffer ticket;
    ByteBuffer authToken;
    ByteBuffer salt;
    ByteBuffer s2kParams;
    /// Of the last request.
    int32_t nonce = 0;
    bool preauthenticated = false;
    /// The KDC has named encryption types, whether or not one of them would do.
    bool typesHinted = false;
  };

  // kdc_exchange.cpp
  Status UseCachedTicket();
  Status Request(MessageType type, ByteBufferBase& request);
  Status BuildAuthToken();
  TicketCredential Credential() const;
  const KeytabEntry* KeytabKey(EncType type) const;
  bool CanUse(EncType type) const;
  Status SetEncType(EncType type);
  Status LongTermKey(ByteBufferBase& key);

  // kdc_request.cpp
  Status BuildKdcRequest(MessageType type, ByteBufferBase& request);
  Status BuildKdcRequestBody(MessageType type, DerWriter& body);
  Status BuildPaDataList(MessageType type, ByteView body, DerWriter& der);
  Status BuildEncTimestamp(ByteBufferBase& encrypted);

  // kdc_reply.cpp
  Status ParseKdcRep(ByteView reply, bool isAsRep);
  Status ChooseReplyKey(const KerberosFields& reply, EncType type, ByteBufferBase& key);
  Status ParseEncKdcRepPart(ByteView plaintext);
  Status HandleKrbError(ByteView reply);
  Status PreparePreauthentication(const BerElement& errorData);
  Status ApplyPaDataHint(const BerElement& paData);
  Status ApplyTypeHints(ByteView entryList);
  Status TakeTypeHint(EncType type, ByteView salt, ByteView s2kParams);
  Status RefuseTypes();

  KerberosSettings& settings;
  const Keytab& keytab;
  GssContext& context;
  KerberosLog& log;
  Component& owner;

  KerberosMessageState state = KerberosMessageState::kIdle;
  Run run;
};

}  // namespace tamble
