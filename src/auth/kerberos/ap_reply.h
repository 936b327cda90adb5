#pragma once

// The AP-REP (RFC 4120, 5.5.2), with which the acceptor proves itself and names its subkey and sequence number.

#include "auth/kerberos/gss_context.h"
#include "auth/kerberos/kerberos_der.h"
#include "auth/kerberos/kerberos_log.h"

namespace tamble {

/// Answers the authenticator with those fields, announcing the acceptor's subkey and sequence number of `context`.
Status BuildApRep(const KerberosFields& authenticatorFields, const EncryptionKey& sessionKey, const GssContext& context,
                  ByteBufferBase& apRep, Component& errors);

/// Opens a token with the context's session key, and takes the acceptor's subkey and sequence number from it.
Status ParseApRepToken(ByteView token, GssContext& context, KerberosLog& log, Component& errors);

}  // namespace tamble
