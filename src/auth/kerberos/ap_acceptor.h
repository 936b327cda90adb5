#pragma once

#include "auth/kerberos/gss_context.h"
#include "auth/kerberos/keytab.h"
#include "framework/component.h"

namespace tamble {

struct AcceptOptions {
  /// The authenticator must be recent and the ticket valid now, each give or take five minutes.
  bool checkTimes = true;
  /// The AP-REP is framed as a GSS-API token.
  bool wrapReply = true;
};

/// Plays the service: checks an initial context token against the keytab (RFC 4120, 3.2.3) and makes `context` the
/// acceptor's. `reply` is the AP-REP, or empty unless mutual authentication was asked for. There is no replay cache.
Status AcceptApReq(ByteView token, const Keytab& keytab, AcceptOptions options, GssContext& context,
                   ByteBufferBase& reply, Component& errors);

}  // namespace tamble
