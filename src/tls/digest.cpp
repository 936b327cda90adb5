/*
 * Hashes or MACs several pieces as though they were one string, without joining them first. The
 * one-shot functions build an engine in a local holder, feed it through Absorb and copy the result
 * out; a caller that has its own HMAC engine enters at that second step.
 */
#include "tls/digest.h"

namespace tamble {
namespace {

EngineId HmacId(TlsHash hash) {
  switch (hash) {
    case TlsHash::kMd5: return EngineId::kHmacMd5;
    case TlsHash::kSha1: return EngineId::kHmacSha1;
    case TlsHash::kSha256: return EngineId::kHmacSha256;
    case TlsHash::kSha384: return EngineId::kHmacSha384;
    default: return EngineId::kNone;
  }
}

template <class Engine>
Status Absorb(Engine& engine, ByteViews pieces) {
  for (const ByteView piece : pieces) TRY(engine.Update(piece, false));
  // The closing update is empty, so no piece has to be known as the last, and an empty list still
  // finishes.
  return engine.Update({}, true);
}

}  // namespace

Status Digest(TlsHash hash, ByteViews pieces, ByteBuffer& out) {
  CryptoComponent holder;
  TRY(holder.CreateHashByName(HashName(hash)));
  TRY(Absorb(*holder.Hash(), pieces));
  // Written only once all pieces are absorbed, since an earlier write would spoil a piece that
  // views `out`.
  return out.Assign(holder.Hash()->Digest());
}

Status CreateTlsHmac(TlsHash hash, ByteView key, CryptoComponent& holder) {
  return holder.CreateHmac(HmacId(hash), key);
}

Status ComputeHmac(MacEngine& hmac, ByteViews pieces, ByteBuffer& out) {
  TRY(Absorb(hmac, pieces));
  return out.Assign(hmac.Mac());
}

Status ComputeHmac(TlsHash hash, ByteView key, ByteViews pieces, ByteBuffer& out) {
  CryptoComponent holder;
  TRY(CreateTlsHmac(hash, key, holder));
  return ComputeHmac(*holder.Hmac(), pieces, out);
}

}  // namespace tamble
