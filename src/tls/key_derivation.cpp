/*
 * Derives the secrets of SSL 3.0 to TLS 1.2: the master secret, the keys and IVs of each
 * direction, and the values in Finished. Prf is the common core and picks its construction by
 * params.version. DeriveKeyBlock and ComputeVerifyData read params.masterSecret, so
 * ComputeMasterSecret or a resumed session must have set it before. DeriveKeyBlock cuts one PRF
 * output into params.keys and reworks the result for export suites.
 */
#include "tls/key_derivation.h"

#include "crypto/kdf/tls_prf.h"
#include "framework/byte_reader.h"

namespace tamble {
namespace {

constexpr size_t kVerifyDataLength = 12;
/// The part of an AEAD nonce that is not sent (RFC 5288, 3).
constexpr size_t kImplicitNonceLength = 4;
constexpr TlsRole kSenders[] = {TlsRole::kClient, TlsRole::kServer};

/// RFC 6101, 6.2.2.
Status Ssl3Prf(ByteView secret, ByteView seed, size_t length, ByteBuffer& out) {
  SecureByteBuffer block;
  out.Clear();
  // Each round adds 16 bytes of MD5 output, with the salts A, BB, CCC and so on. For 104 bytes,
  // seven rounds give 112 and the last 8 are cut off.
  for (uint8_t round = 0; out.Length() < length; ++round) {
    ByteBuffer salt;
    TRY(salt.AppendRepeated(round + 1, 'A' + round));
    TRY(Digest(TlsHash::kSha1, {salt, secret, seed}, block));
    TRY(Digest(TlsHash::kMd5, {secret, block}, block));
    TRY(out.Append(block));
  }
  out.Truncate(length);
  return kOk;
}

// The order matters to the peer: the master secret takes the client's random first, the key block
// the server's.
Status JoinRandoms(const TlsSecurityParams& params, TlsRole first, ByteBuffer& out) {
  return out.AssignAll({params.random[first], params.random[PeerOf(first)]});
}

size_t IvLength(const CipherSuite& suite) { return suite.IsAead() ? kImplicitNonceLength : suite.BlockLength(); }

/// Stretches the short key of an export suite, and makes its IV from public values (RFC 6101, 6.2.2.1).
Status DeriveSsl3ExportKeys(TlsSecurityParams& params, TlsRole sender) {
  TrafficKeys& keys = params.keys[sender];
  ByteBuffer randoms;
  // The sender's own random goes first, which is what makes the two IVs differ, as no key enters
  // them.
  TRY(JoinRandoms(params, sender, randoms));
  TRY(Digest(TlsHash::kMd5, {keys.key, randoms}, keys.key));
  TRY(Digest(TlsHash::kMd5, {randoms}, keys.iv));
  keys.key.Truncate(params.suite->KeyMaterialLength());
  keys.iv.Truncate(IvLength(*params.suite));
  return kOk;
}

/// The same from TLS 1.0 on (RFC 2246, 6.3).
Status DeriveExportKeys(TlsSecurityParams& params, TlsRole sender) {
  if (params.version == kSsl30) return DeriveSsl3ExportKeys(params, sender);
  const bool isClient = sender == TlsRole::kClient;
  const size_t ivLength = IvLength(*params.suite);
  TrafficKeys& keys = params.keys[sender];
  // Moved out first because Prf writes its result to keys.key, which would otherwise also be its
  // secret.
  const SecureByteBuffer shortKey = std::move(keys.key);
  ByteBuffer randoms;
  ByteBuffer ivs;
  TRY(JoinRandoms(params, TlsRole::kClient, randoms));
  TRY(Prf(params, shortKey, isClient ? "client write key" : "server write key", randoms,
          params.suite->KeyMaterialLength(), keys.key));
  // One output holds both IVs, the client's first: with 8-byte IVs, bytes 0 to 7 are the client's
  // and 8 to 15 the server's.
  TRY(Prf(params, {}, "IV block", randoms, 2 * ivLength, ivs));
  return keys.iv.Assign(ivs.View().subspan(isClient ? 0 : ivLength, ivLength));
}

}  // namespace

Status Prf(const TlsSecurityParams& params, ByteView secret, std::string_view label, ByteView seed, size_t length,
           ByteBuffer& out) {
  if (params.version == kSsl30) return Ssl3Prf(secret, seed, length, out);
  ByteBuffer labelledSeed;
  TRY(labelledSeed.AssignAll({label, seed}));
  if (params.version < kTls12) return Tls10Prf(secret, labelledSeed, length, out);

  CryptoComponent holder;
  TRY(CreateTlsHmac(params.PrfHash(), secret, holder));
  return PHashExpand(*holder.Hmac(), labelledSeed, length, out);
}

Status ComputeMasterSecret(TlsSecurityParams& params, ByteView preMasterSecret, ByteView transcript) {
  const bool extended = params.extendedMasterSecret;
  ByteBuffer seed;
  // The extended form hashes the transcript in place of the randoms, which ties the secret to all
  // messages so far.
  TRY(extended ? Digest(params.PrfHash(), {transcript}, seed) : JoinRandoms(params, TlsRole::kClient, seed));
  return Prf(params, preMasterSecret, extended ? "extended master secret" : "master secret", seed, kMasterSecretLength,
             params.masterSecret);
}

Status DeriveKeyBlock(TlsSecurityParams& params) {
  const CipherSuite& suite = *params.suite;
  const std::pair<SecureByteBuffer TrafficKeys::*, size_t> parts[] = {
      {&TrafficKeys::macKey, suite.IsAead() ? 0 : HashLength(suite.macHash)},
      {&TrafficKeys::key, suite.keyLength},
      {&TrafficKeys::iv, IvLength(suite)},
  };
  size_t total = 0;
  // Twice each length, once per direction. MAC keys of 20 bytes with keys and IVs of 16 give 104;
  // an AEAD suite with 16-byte keys has no MAC keys and takes 2 * (16 + 4) = 40.
  for (const auto& [part, length] : parts) total += 2 * length;

  ByteBuffer seed;
  SecureByteBuffer block;
  TRY(JoinRandoms(params, TlsRole::kServer, seed));
  TRY(Prf(params, params.masterSecret, "key expansion", seed, total, block));

  ByteReader in(block);
  for (const auto& [part, length] : parts) {
    // Within each kind the client's part comes before the server's, and the kinds follow the
    // table. Changing either order gives keys that the peer does not share.
    for (const TlsRole sender : kSenders) TRY(in.ReadBytes(length, params.keys[sender].*part));
  }
  if (suite.IsExport()) {
    for (const TlsRole sender : kSenders) TRY(DeriveExportKeys(params, sender));
  }
  return kOk;
}

Status ComputeVerifyData(const TlsSecurityParams& params, TlsRole sender, ByteView transcript, ByteBuffer& out) {
  const bool isClient = sender == TlsRole::kClient;
  ByteBuffer input;
  if (params.version > kSsl30) {
    TRY(Digest(params.PrfHash(), {transcript}, input));
    return Prf(params, params.masterSecret, isClient ? "client finished" : "server finished", input, kVerifyDataLength,
               out);
  }
  ByteBuffer sha1Half;
  TRY(input.AssignAll({transcript, isClient ? "CLNT" : "SRVR"}));
  // SSL 3.0 joins two digests: 16 bytes of MD5, then 20 of SHA-1, 36 in all.
  TRY(Ssl3KeyedHash(TlsHash::kMd5, params.masterSecret, input, {}, out));
  TRY(Ssl3KeyedHash(TlsHash::kSha1, params.masterSecret, input, {}, sha1Half));
  return out.Append(sha1Half);
}

Status Ssl3KeyedHash(TlsHash hash, ByteView key, ByteView before, ByteViews after, ByteBuffer& out) {
  constexpr uint8_t kPad1 = 0x36;
  constexpr uint8_t kPad2 = 0x5C;
  const size_t padLength = hash == TlsHash::kMd5 ? 48 : 40;

  SecureByteBuffer inner;
  // The key follows `before` in the inner hash but leads in the outer one. Finished needs this, as
  // its transcript and sender tag precede the master secret.
  TRY(inner.AssignAll({before, key}));
  TRY(inner.AppendRepeated(padLength, kPad1));
  for (const ByteView part : after) TRY(inner.Append(part));
  TRY(Digest(hash, {inner}, inner));

  ByteBuffer pad;
  TRY(pad.AppendRepeated(padLength, kPad2));
  return Digest(hash, {key, pad, inner}, out);
}

}  // namespace tamble
