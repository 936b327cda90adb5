#pragma once

// From the pre-master secret to record keys and Finished values, for SSL 3.0 to TLS 1.2 (RFC 6101, 2246 and 5246).

#include "tls/digest.h"
#include "tls/security_params.h"

namespace tamble {

/// Replaces `out` with `length` bytes of the pseudo-random function of the version and suite. SSL 3.0's has no label.
Status Prf(const TlsSecurityParams& params, ByteView secret, std::string_view label, ByteView seed, size_t length,
           ByteBuffer& out);

/// Sets `params.masterSecret`. `transcript` ends with the ClientKeyExchange.
Status ComputeMasterSecret(TlsSecurityParams& params, ByteView preMasterSecret, ByteView transcript);

/// Sets `params.keys` from the master secret.
Status DeriveKeyBlock(TlsSecurityParams& params);

/// The body of the Finished message that `sender` sends after `transcript`.
Status ComputeVerifyData(const TlsSecurityParams& params, TlsRole sender, ByteView transcript, ByteBuffer& out);

/// hash(key | pad_2 | hash(before | key | pad_1 | after)), of which SSL 3.0 makes its MACs and its Finished.
Status Ssl3KeyedHash(TlsHash hash, ByteView key, ByteView before, ByteViews after, ByteBuffer& out);

}  // namespace tamble
