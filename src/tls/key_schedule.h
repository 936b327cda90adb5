#pragma once

// The key schedule of TLS 1.3 (RFC 8446, 7.1). A transcript is the messages themselves, not their hash.

#include "tls/security_params.h"

namespace tamble {

/// Steps from the early secret over the handshake secret to the master secret, and holds only the latest.
class Tls13KeySchedule {
 public:
  /// `psk` is empty in a full handshake.
  Status Start(TlsHash suiteHash, ByteView psk);
  /// Takes the result of the key exchange the first time, and nothing the second.
  Status Advance(ByteView sharedSecret = {});
  Status DeriveSecret(std::string_view label, ByteView transcript, ByteBuffer& out) const;

 private:
  Status HkdfExtract(ByteView salt, ByteView input);

  TlsHash hash = TlsHash::kNone;
  SecureByteBuffer secret;
};

Status Tls13TrafficKeys(const CipherSuite& suite, ByteView trafficSecret, TrafficKeys& keys);

/// The body of a Finished message, from its sender's handshake traffic secret.
Status Tls13VerifyData(TlsHash hash, ByteView trafficSecret, ByteView transcript, ByteBuffer& out);

/// The pre-shared key that a ticket stands for.
Status Tls13ResumptionPsk(TlsHash hash, ByteView resumptionSecret, ByteView ticketNonce, ByteBuffer& psk);

/// `transcript` is everything so far, and ends inside the ClientHello, just before its binders (RFC 8446, 4.2.11.2).
Status Tls13PskBinder(TlsHash hash, ByteView psk, ByteView transcript, ByteBuffer& binder);
/// The same from the hash of that transcript, so that a server hashes a hello with many binders only once.
Status Tls13PskBinderFromHash(TlsHash hash, ByteView psk, ByteView transcriptHash, ByteBuffer& binder);

/// What a HelloRetryRequest does to the start of the transcript (RFC 8446, 4.4.1).
Status ReplaceFirstHelloByHash(TlsHash hash, size_t helloLength, ByteBuffer& transcript);

/// What the CertificateVerify of `signer` signs (RFC 8446, 4.4.3).
Status Tls13SignedContent(TlsHash hash, TlsRole signer, ByteView transcript, ByteBuffer& out);

}  // namespace tamble
