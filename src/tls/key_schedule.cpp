/*
 * Derives the secrets of TLS 1.3, and what is made from them, with HMAC as the only keyed
 * primitive. Start sets the hash and must come first; each Advance overwrites the running secret,
 * so whatever a stage has to yield must be derived before the next one. The free functions keep no
 * state between calls and take the hash from their caller or from the suite.
 */
#include "tls/key_schedule.h"

#include "tls/digest.h"
#include "tls/handshake_messages.h"

namespace tamble {
namespace {

constexpr size_t kNonceLength = 12;

/// No secret or key of TLS 1.3 is longer than the hash, so HKDF-Expand (RFC 5869) never needs a second block.
Status HkdfExpandLabel(TlsHash hash, ByteView secret, std::string_view label, ByteView context, size_t length,
                       ByteBuffer& out) {
  constexpr uint8_t kFirstBlock[] = {1};
  ByteBuffer fullLabel;
  ByteStream info;
  TRY(fullLabel.AssignAll({"tls13 ", label}));
  // The length and the label are part of the MAC's input, so outputs for different uses are
  // unrelated. A 16-byte key with the label "key" has the info 00 10, 09, "tls13 key", 00, and the
  // block number 01 follows.
  TRY(info.WriteUInt16(length));
  TRY(info.WriteVector8(fullLabel));
  TRY(info.WriteVector8(context));
  TRY(ComputeHmac(hash, secret, {info.View(), kFirstBlock}, out));
  out.Truncate(length);
  return kOk;
}

/// A Finished body or a binder: the MAC of a transcript's hash under a key of its own (RFC 8446, 4.4.4).
Status FinishedMac(TlsHash hash, ByteView baseKey, ByteView transcriptHash, ByteBuffer& out) {
  SecureByteBuffer finishedKey;
  TRY(HkdfExpandLabel(hash, baseKey, "finished", {}, HashLength(hash), finishedKey));
  return ComputeHmac(hash, finishedKey, {transcriptHash}, out);
}

}  // namespace

Status Tls13KeySchedule::Start(TlsHash suiteHash, ByteView psk) {
  hash = suiteHash;
  return HkdfExtract({}, psk);
}

Status Tls13KeySchedule::Advance(ByteView sharedSecret) {
  SecureByteBuffer salt;
  // The next salt is not the old secret itself but a value derived from it, over the hash of an
  // empty transcript.
  TRY(DeriveSecret("derived", {}, salt));
  return HkdfExtract(salt, sharedSecret);
}

Status Tls13KeySchedule::DeriveSecret(std::string_view label, ByteView transcript, ByteBuffer& out) const {
  ByteBuffer context;
  // An empty transcript is hashed too, so the context has the full hash length, 32 bytes for
  // SHA-256, and is never empty.
  TRY(Digest(hash, {transcript}, context));
  return HkdfExpandLabel(hash, secret, label, context, HashLength(hash), out);
}

Status Tls13KeySchedule::HkdfExtract(ByteView salt, ByteView input) {
  static constexpr uint8_t kZeros[kMaxTlsHashLength] = {};
  const ByteView zeros(kZeros, HashLength(hash));
  // HKDF replaces a missing salt or input by zeros of the hash's length. Start without a PSK uses
  // them for both, and the second Advance for the input.
  return ComputeHmac(hash, salt.empty() ? zeros : salt, {input.empty() ? zeros : input}, secret);
}

Status Tls13TrafficKeys(const CipherSuite& suite, ByteView trafficSecret, TrafficKeys& keys) {
  const TlsHash hash = suite.PrfHashForVersion(kTls13);
  // Only the key and the IV are set; `keys.macKey` stays as it was, since the AEAD suites need
  // none.
  TRY(HkdfExpandLabel(hash, trafficSecret, "key", {}, suite.keyLength, keys.key));
  return HkdfExpandLabel(hash, trafficSecret, "iv", {}, kNonceLength, keys.iv);
}

Status Tls13VerifyData(TlsHash hash, ByteView trafficSecret, ByteView transcript, ByteBuffer& out) {
  ByteBuffer transcriptHash;
  TRY(Digest(hash, {transcript}, transcriptHash));
  return FinishedMac(hash, trafficSecret, transcriptHash, out);
}

Status Tls13ResumptionPsk(TlsHash hash, ByteView resumptionSecret, ByteView ticketNonce, ByteBuffer& psk) {
  return HkdfExpandLabel(hash, resumptionSecret, "resumption", ticketNonce, HashLength(hash), psk);
}

Status Tls13PskBinder(TlsHash hash, ByteView psk, ByteView transcript, ByteBuffer& binder) {
  ByteBuffer transcriptHash;
  TRY(Digest(hash, {transcript}, transcriptHash));
  return Tls13PskBinderFromHash(hash, psk, transcriptHash, binder);
}

Status Tls13PskBinderFromHash(TlsHash hash, ByteView psk, ByteView transcriptHash, ByteBuffer& binder) {
  // A schedule of its own leaves the connection's alone. The binder key comes from the early
  // secret, so there is no Advance. The label below is the one for resumption; RFC 8446 has
  // another for external keys.
  Tls13KeySchedule schedule;
  SecureByteBuffer binderKey;
  TRY(schedule.Start(hash, psk));
  TRY(schedule.DeriveSecret("res binder", {}, binderKey));
  return FinishedMac(hash, binderKey, transcriptHash, binder);
}

Status ReplaceFirstHelloByHash(TlsHash hash, size_t helloLength, ByteBuffer& transcript) {
  ByteBuffer digest;
  ByteBuffer replaced;
  // `helloLength` counts the message header and must not exceed the transcript. With SHA-256, a
  // 512-byte hello shrinks to 4 + 32 = 36 bytes.
  TRY(Digest(hash, {transcript.View().first(helloLength)}, digest));
  TRY(AppendHandshakeMessage(HandshakeType::kMessageHash, digest, replaced));
  TRY(replaced.Append(transcript.DataAt(helloLength)));
  // The transcript changes only here, so a failure above leaves it whole.
  transcript = std::move(replaced);
  return kOk;
}

Status Tls13SignedContent(TlsHash hash, TlsRole signer, ByteView transcript, ByteBuffer& out) {
  constexpr size_t kLeadingBlanks = 64;
  ByteBuffer transcriptHash;
  TRY(Digest(hash, {transcript}, transcriptHash));
  out.Clear();
  TRY(out.AppendRepeated(kLeadingBlanks, ' '));
  // For a server with SHA-256 this makes 64 + 33 + 1 + 32 = 130 bytes.
  return out.AppendAll(
      {"TLS 1.3, ", signer == TlsRole::kClient ? "client" : "server", " CertificateVerify", '\0', transcriptHash});
}

}  // namespace tamble
