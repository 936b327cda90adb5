/*
 * Carries one key agreement from the choice of a group to the shared secret, over a finite field
 * or a curve. The field `curve` decides which branch a method takes, so the group has to be set
 * first, by an Init method or by a static EC key. Our key and the peer's value then fill separate
 * fields, and both must be there before the secret is computed. ComputeSharedSecret builds on
 * Tls13SharedSecret and changes only finite-field results.
 */
#include "tls/key_exchange.h"

#include "crypto/random.h"
#include "framework/table_lookup.h"
#include "pk/dh_groups.h"
#include "pk/diffie_hellman.h"
#include "pk/ec/point_encoding.h"
#include "pk/key_component.h"
#include "pk/number_bytes.h"
#include "tls/named_group.h"
#include "tls/protocol.h"
#include "tls/tls_status.h"

namespace tamble {
namespace {

// Two curves share a code here, so the order of the rows counts. InitNamedGroup takes the first
// row with its code and must meet kX25519 and kX448 before their Edwards twins, while GroupOfCurve
// searches by curve and finds either.
constexpr std::pair<uint16_t, CurveId> kCurves[] = {
    {kGroupSecp256r1, CurveId::kSecp256r1}, {kGroupSecp384r1, CurveId::kSecp384r1},
    {kGroupSecp521r1, CurveId::kSecp521r1}, {kGroupX25519, CurveId::kX25519},
    {kGroupX448, CurveId::kX448},           {kGroupX25519, CurveId::kEd25519},
    {kGroupX448, CurveId::kEd448},
};

constexpr size_t kMaxFipsDhBits = 4096;

/// The prime of `primes` that has this many bits; empty if none has.
std::string_view PrimeOfSize(std::span<const std::string_view> primes, size_t bits) {
  for (const std::string_view digits : primes) {
    // A hexadecimal digit stands for four bits, so a 2048-bit prime is the string of 512 digits.
    // The strings must hold nothing but digits for this to work.
    if (4 * digits.size() == bits) return digits;
  }
  return {};
}

Status WriteNumber(ByteStream& out, const BigInt& number) {
  ByteBuffer bytes;
  TRY(number.ToUnsignedBytes(bytes));
  return out.WriteVector16(bytes);
}

}  // namespace

uint16_t GroupOfCurve(CurveId curve) {
  const auto* row = FindRowIf(kCurves, [&](const auto& entry) { return entry.second == curve; });
  // FindNamedGroup has no row for 0, so a key on any other curve ends as kTlsUnsupported in
  // InitNamedGroup.
  return row != nullptr ? row->first : 0;
}

Status KeyExchangeContext::InitNamedGroup(uint16_t code) {
  const NamedGroup* named = FindNamedGroup(code);
  if (named == nullptr) return kTlsUnsupported;
  group = code;
  if (!named->IsElliptic()) return SetPrime(PrimeOfSize(FfdheGroupPrimes, named->primeBits));
  for (const auto& [candidate, curveId] : kCurves) {
    if (candidate != code) continue;
    // The peer's key needs its curve now, because SetPeerPublic gets bare bytes and asks the key
    // how to read them.
    curve = peerEcKey.curveId = curveId;
    return kOk;
  }
  return kTlsUnsupported;
}

// `group` is not set here, so GenerateOwnKey finds no named group for a fresh context and draws an
// exponent as long as the prime.
Status KeyExchangeContext::InitDhGroup(ByteView primeBytes, ByteView generatorBytes) {
  TRY(prime.SetBytes(primeBytes));
  return generator.SetBytes(generatorBytes);
}

Status KeyExchangeContext::InitDhGroup(size_t bits) {
  const std::string_view digits = PrimeOfSize(DhGroupPrimes, bits);
  return SetPrime(digits.empty() ? DhGroupPrimes.front() : digits);
}

Status KeyExchangeContext::InitExportGroup() { return SetPrime(DhExportPrime); }

Status KeyExchangeContext::SetPrime(std::string_view hexDigits) {
  // All the built-in groups that come through here use the generator 2; only a group sent by a
  // server brings its own.
  generator = BigInt(2);
  return prime.ParseDigits(hexDigits, 16);
}

size_t KeyExchangeContext::FieldLength() const { return IsEc() ? CurveFieldSize(curve) : (PrimeBits() + 7) / 8; }

Status KeyExchangeContext::GenerateOwnKey() {
  if (IsEc()) return GenerateEcKey(curve, ownEcKey);
  // This also covers a prime that the server chose, and refuses it before any random bytes are
  // drawn.
  if (ProcessSettings::UseFIPSCompliantAPI && PrimeBits() > kMaxFipsDhBits) return kTlsUnsupported;

  SecureByteBuffer exponent;
  const NamedGroup* named = FindNamedGroup(group);
  // For ffdhe2048 the 225 bits round up to (225 + 7) / 8 = 29 bytes. Without a named group, a
  // 1024-bit prime gives 128 bytes.
  TRY(RandomBytes(named != nullptr ? (named->exponentBits + 7) / 8 : FieldLength(), exponent));
  TRY(privateValue.SetBytes(exponent));
  return DhComputePublicValue(generator, prime, ownPublic, privateValue);
}

Status KeyExchangeContext::SetPeerPublic(ByteView bytes) {
  if (!IsEc()) {
    BigInt limit;
    TRY(peerPublic.SetBytes(bytes));
    TRY(prime.Sub(BigIntOne, limit));
    // Accepts 2 to p - 2, so the prime must be set before. The values 0, 1 and p - 1 would confine
    // the secret to 0, 1 or p - 1, whatever our exponent is. With p = 23, 2 to 21 pass.
    return peerPublic.Compare(BigIntOne) > 0 && peerPublic.Compare(limit) < 0 ? kOk : kFailed;
  }
  if (peerEcKey.IsEdwardsOrMontgomery())
    return bytes.size() == FieldLength() ? peerEcKey.publicKey.Assign(bytes) : kFailed;
  // The test for an empty value must come first, since front() needs a byte to read. Compressed
  // points are refused here.
  if (bytes.empty() || PointForm{bytes.front()} != PointForm::kUncompressed) return kFailed;
  return peerEcKey.DecodePublicPoint(bytes);
}

Status KeyExchangeContext::SetOwnEcKey(const EcKeyParts& key) {
  TRY(InitNamedGroup(GroupOfCurve(key.curveId)));
  // An Ed25519 key has the group code of X25519, for which InitNamedGroup sets `curve` to kX25519.
  // The comparison therefore turns Edwards keys away.
  return key.curveId == curve ? ownEcKey.Assign(key, true) : kTlsUnsupported;
}

Status KeyExchangeContext::SetPeerEcKey(const EcKeyParts& key) {
  TRY(InitNamedGroup(GroupOfCurve(key.curveId)));
  return key.curveId == curve ? peerEcKey.Assign(key, false) : kTlsUnsupported;
}

Status KeyExchangeContext::OwnPublicBytes(ByteBuffer& out) const {
  out.Clear();
  if (!IsEc()) return ownPublic.AppendUnsignedBytes(FieldLength(), out);
  return ownEcKey.IsEdwardsOrMontgomery() ? out.Assign(ownEcKey.publicKey) : ownEcKey.EncodePublicPoint(false, out);
}

Status KeyExchangeContext::WriteServerParams(ByteStream& out) const {
  if (!IsEc()) {
    TRY(WriteNumber(out, prime));
    TRY(WriteNumber(out, generator));
    return WriteNumber(out, ownPublic);
  }
  ByteBuffer point;
  TRY(OwnPublicBytes(point));
  // The client reads these fields by position. For secp256r1 the output starts with 03 00 17,
  // followed by one length byte and the point.
  TRY(out.WriteByte(kNamedCurveType));
  TRY(out.WriteUInt16(group));
  return out.WriteVector8(point);
}

Status KeyExchangeContext::Tls13SharedSecret(ByteBuffer& out) const {
  out.Clear();
  if (IsEc()) {
    KeyComponent holder;
    TRY(holder.SetEcKey(ownEcKey));
    return holder.Ec()->DeriveSecret(peerEcKey, Derivation::kRaw, out);
  }
  BigInt secret;
  TRY(DhComputeSharedSecret(peerPublic, privateValue, prime, secret));
  return secret.AppendUnsignedBytes(FieldLength(), out);
}

Status KeyExchangeContext::ComputeSharedSecret(ByteBuffer& out) const {
  TRY(Tls13SharedSecret(out));
  // A 256-byte finite-field secret with one leading zero byte leaves here as 255 bytes. A curve
  // secret keeps its zeros in every version.
  return IsEc() ? kOk : out.Assign(SignificantBytes(out));
}

}  // namespace tamble
