/*
 * Expands a secret and seed into any number of bytes by chained HMACs. Tls10Prf runs the expansion
 * once with MD5 and once with SHA-1, each under its own half of the secret, and XORs the two
 * results; TlsPrfWithLabel only puts a label before the seed.
 */
#include "crypto/kdf/tls_prf.h"

#include "crypto/hash/internal_hmac.h"

namespace tamble {
namespace {

Status Expand(HashId hash, ByteView secret, ByteView seed, size_t length, ByteBufferBase& out) {
  InternalHmac hmac;
  TRY(hmac.Init(hash, secret));
  return PHashExpand(hmac, seed, length, out);
}

}  // namespace

Status PHashExpand(MacEngine& hmac, ByteView seed, size_t length, ByteBufferBase& out) {
  out.Clear();
  SecureByteBuffer a;
  TRY(a.Assign(seed));
  TRY(hmac.Reset());
  while (out.Length() < length) {
    TRY(hmac.Update(a, true));
    // `a` must be a copy, since the next Update invalidates the MAC. It is both the start of this
    // piece's message and the input for the next `a`.
    TRY(a.Assign(hmac.Mac()));
    TRY(hmac.Update(a, false));
    TRY(hmac.Update(seed, true));
    TRY(out.Append(hmac.Mac().first(std::min(hmac.MacLength(), length - out.Length()))));
  }
  return kOk;
}

Status Tls10Prf(ByteView secret, ByteView seed, size_t length, ByteBufferBase& out) {
  // Halves of an odd secret share the middle byte: of 5 bytes, each takes 3.
  const size_t half = (secret.size() + 1) / 2;
  SecureByteBuffer fromSha1;
  TRY(Expand(HashId::kMd5, secret.first(half), seed, length, out));
  TRY(Expand(HashId::kSha1, secret.last(half), seed, length, fromSha1));
  XorBytes(out.MutableView(), fromSha1);
  return kOk;
}

Status TlsPrfWithLabel(ByteView secret, ByteView label, ByteView seed, size_t length, ByteBufferBase& out) {
  ByteBuffer labelledSeed;
  TRY(labelledSeed.AssignAll({label, seed}));
  return Tls10Prf(secret, labelledSeed, length, out);
}

}  // namespace tamble
