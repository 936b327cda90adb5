#include "pk/platform/cng_blobs.h"

#include "pk/ec/ec_status.h"
#include "pk/platform/blob_fields.h"
#include "pk/platform/platform_keys.h"

namespace tamble {
namespace {

constexpr uint32_t kDsaPublicMagic = 0x42505344;
constexpr uint32_t kDsaPrivateMagic = 0x56505344;
constexpr uint32_t kDsaV2PublicMagic = 0x32425044;
constexpr uint32_t kDsaV2PrivateMagic = 0x32565044;
constexpr uint32_t kDsaV2Sha256 = 1;
constexpr uint32_t kDsaV2Fips186Version3 = 1;
constexpr size_t kDsaV1GroupLength = 20;
constexpr size_t kDsaV2GroupLength = 32;
// The counter of parameters whose seed is unknown.
constexpr uint32_t kNoCounter = 0xFFFFFFFF;

constexpr size_t kEcHeaderLength = 8;

constexpr uint32_t kDhParametersMagic = 0x4D504844;
constexpr uint32_t kDhPublicMagic = 0x42504844;
constexpr uint32_t kDhPrivateMagic = 0x56504844;

Status AppendDsaHeader(const DsaKeyParts& parts, ByteBuffer& blob) {
  const size_t keyLength = parts.ModulusByteLength();
  const size_t groupLength = parts.GroupByteLength();
  const bool isVersion1 = keyLength >= 512 / 8 && keyLength <= 1024 / 8;
  if (!isVersion1 && (keyLength > 3072 / 8 || groupLength != kDsaV2GroupLength)) return kNoPlatformKey;

  const bool isPrivate = !parts.x.IsEmpty();
  const bool hasSeed = isVersion1 ? parts.seed.Length() == kDsaV1GroupLength : !parts.seed.IsEmpty();
  if (isVersion1) {
    TRY(AppendWords({isPrivate ? kDsaPrivateMagic : kDsaPublicMagic, keyLength}, blob));
  } else {
    TRY(AppendWords({isPrivate ? kDsaV2PrivateMagic : kDsaV2PublicMagic, keyLength, kDsaV2Sha256, kDsaV2Fips186Version3,
                     hasSeed ? parts.seed.Length() : groupLength, groupLength},
                    blob));
  }
  uint8_t counter[sizeof(uint32_t)];
  StoreBE(hasSeed ? parts.counter : kNoCounter, counter);
  TRY(blob.Append(counter));
  return hasSeed ? blob.Append(parts.seed) : blob.AppendRepeated(groupLength, 0xFF);
}

Status AppendDhBlob(uint32_t magic, size_t keyLength, std::initializer_list<const BigInt*> numbers, ByteBuffer& blob) {
  TRY(AppendWords({magic, keyLength}, blob));
  for (const BigInt* number : numbers) {
    if (number->BitLength() > 8 * keyLength) return kNoPlatformKey;
    TRY(number->AppendUnsignedBytes(keyLength, blob));
  }
  return kOk;
}

}  // namespace

RsaBlobKind RsaBlobKindOf(const RsaKeyParts& parts) {
  if (!parts.HasPrimes()) return RsaBlobKind::kPublic;
  return parts.HasCrtParts() && !parts.d.IsEmpty() ? RsaBlobKind::kFullPrivate : RsaBlobKind::kPrivate;
}

Status ToCngBlob(const RsaKeyParts& parts, ByteBuffer& blob) {
  // The bit length is the modulus's own, as the signatures' length follows from it.
  const RsaBlobKind kind = RsaBlobKindOf(parts);
  const size_t bits = SignificantBits(parts.n);
  const size_t length = (bits + 7) / 8;
  const size_t half = kind == RsaBlobKind::kPublic ? 0 : (bits + 15) / 16;
  TRY(AppendWords({static_cast<uint32_t>(kind), bits, parts.e.Length(), length, half, half}, blob));
  TRY(AppendNumbers({{parts.e, parts.e.Length()}, {parts.n, length}}, kNoPlatformKey, blob));
  if (kind == RsaBlobKind::kPublic) return kOk;
  TRY(AppendNumbers({{parts.p, half}, {parts.q, half}}, kNoPlatformKey, blob));
  if (kind == RsaBlobKind::kPrivate) return kOk;
  return AppendNumbers({{parts.dP, half}, {parts.dQ, half}, {parts.qInv, half}, {parts.d, length}}, kNoPlatformKey,
                       blob);
}

Status FromCngBlob(ByteView blob, RsaKeyParts& parts) {
  ByteReader in(blob);
  uint32_t magic = 0, bits = 0, eLength = 0, nLength = 0, pLength = 0, qLength = 0;
  TRY(ReadWords(in, {&magic, &bits, &eLength, &nLength, &pLength, &qLength}));
  TRY(ReadNumbers(in, {{&parts.e, eLength}, {&parts.n, nLength}}));
  if (RsaBlobKind{magic} != RsaBlobKind::kFullPrivate) return kOk;
  TRY(ReadNumbers(in, {{&parts.p, pLength}, {&parts.q, qLength}, {&parts.dP, pLength}, {&parts.dQ, qLength}}));
  return ReadNumbers(in, {{&parts.qInv, pLength}, {&parts.d, nLength}});
}

Status ToCngBlob(const DsaKeyParts& parts, ByteBuffer& blob) {
  TRY(AppendDsaHeader(parts, blob));
  const size_t length = parts.ModulusByteLength();
  const size_t groupLength = parts.GroupByteLength();
  const size_t xLength = parts.x.IsEmpty() ? 0 : groupLength;
  return AppendNumbers(
      {{parts.q, groupLength}, {parts.p, length}, {parts.g, length}, {parts.y, length}, {parts.x, xLength}},
      kNoPlatformKey, blob);
}

Status FromCngBlob(ByteView blob, DsaKeyParts& parts) {
  ByteReader in(blob);
  uint32_t magic = 0, length = 0, hash = 0, standard = 0;
  uint32_t seedLength = kDsaV1GroupLength, groupLength = kDsaV1GroupLength;
  TRY(ReadWords(in, {&magic, &length}));
  if (magic == kDsaV2PublicMagic || magic == kDsaV2PrivateMagic) {
    TRY(ReadWords(in, {&hash, &standard, &seedLength, &groupLength}));
  } else if (magic != kDsaPublicMagic && magic != kDsaPrivateMagic) {
    return kNoPlatformKey;
  }
  const bool isPrivate = magic == kDsaPrivateMagic || magic == kDsaV2PrivateMagic;
  TRY(in.ReadUInt32(parts.counter));
  TRY(ReadNumbers(in, {{&parts.seed, seedLength}, {&parts.q, groupLength}, {&parts.p, length}, {&parts.g, length}}));
  TRY(ReadNumbers(in, {{&parts.y, length}, {&parts.x, isPrivate ? groupLength : 0}}));
  if (parts.counter == kNoCounter) {
    parts.counter = 0;
    parts.seed.Clear();
  }
  return kOk;
}

Status ToCngBlob(const EcKeyParts& parts, bool includePrivate, EcKeyUse use, ByteBuffer& blob) {
  if (includePrivate && !parts.HasPrivateKey()) return kOk;
  if (!IsPlatformCurve(parts.curveId)) return kUnsupportedCurve;
  // ECS1 and ECS2 are the public and the private key of P-256, and so on up to ECS6.
  const int32_t digit = 2 * static_cast<int32_t>(parts.curveId) + (includePrivate ? 2 : 1);
  const auto length = static_cast<size_t>(CurveFieldSize(parts.curveId));
  TRY(blob.AppendAll({use == EcKeyUse::kEcdh ? "ECK" : "ECS", digit}));
  TRY(AppendWords({length}, blob));
  TRY(AppendNumbers({{parts.Qx, length}, {parts.Qy, length}}, kInvalidEcKey, blob));
  return includePrivate ? AppendFixedWidth(parts.d, length, kInvalidEcKey, blob) : kOk;
}

Status FromCngBlob(ByteView blob, EcKeyParts& parts) {
  ByteReader in(blob);
  const std::optional<uint8_t> digit = in.PeekByteAt(3);
  if (!digit || in.Skip(kEcHeaderLength).Failed()) return kBadEcKeyBlob;
  const bool isPrivate = *digit % 2 == 0;
  for (const CurveId curveId : {CurveId::kSecp256r1, CurveId::kSecp384r1, CurveId::kSecp521r1}) {
    const auto length = static_cast<size_t>(CurveFieldSize(curveId));
    if (in.Remaining() != (isPrivate ? 3 : 2) * length) continue;
    parts.curveId = curveId;
    TRY(ReadNumbers(in, {{&parts.Qx, length}, {&parts.Qy, length}}));
    return isPrivate ? parts.d.Assign(in.ReadRest()) : kOk;
  }
  return kBadEcKeyBlob;
}

Status DhBlobs::WriteParameters(ByteBuffer& blob) const {
  TRY(AppendWords({3 * sizeof(uint32_t) + 2 * KeyLength()}, blob));
  return AppendDhBlob(kDhParametersMagic, KeyLength(), {&prime, &generator}, blob);
}

Status DhBlobs::WritePublicKey(const BigInt& publicValue, ByteBuffer& blob) const {
  return AppendDhBlob(kDhPublicMagic, KeyLength(), {&prime, &generator, &publicValue}, blob);
}

Status DhBlobs::WritePrivateKey(const BigInt& publicValue, const BigInt& privateValue, ByteBuffer& blob) const {
  return AppendDhBlob(kDhPrivateMagic, KeyLength(), {&prime, &generator, &publicValue, &privateValue}, blob);
}

Status DhBlobs::ReadPrivateKey(ByteView blob, BigInt& publicValue, BigInt& privateValue) {
  ByteReader in(blob);
  uint32_t magic = 0, length = 0;
  SecureByteBuffer p, g, y, x;
  TRY(ReadWords(in, {&magic, &length}));
  TRY(ReadNumbers(in, {{&p, length}, {&g, length}, {&y, length}, {&x, length}}));
  TRY(publicValue.SetBytes(y));
  return privateValue.SetBytes(x);
}

}  // namespace tamble
