/*
 * Copies, checks and converts the parts of a key. Points pass through here between the separate
 * numbers Qx and Qy and one encoded string, whose width comes from the curve, so the curve must be
 * set before either conversion.
 */
#include "pk/ec/ec_key_parts.h"

#include "pk/ec/ec_numbers.h"
#include "pk/ec/point_encoding.h"

namespace tamble {

void EcKeyParts::Clear() {
  curveId = CurveId::kSecp256r1;
  for (ByteBuffer* part : std::initializer_list<ByteBuffer*>{&d, &Qx, &Qy, &publicKey, &privateKey}) part->Clear();
}

// Stops at the first part that fails, with the curve and earlier parts already replaced; a caller
// that needs all or nothing must clear the record.
Status EcKeyParts::Assign(const EcKeyParts& source, bool includePrivate) {
  curveId = source.curveId;
  TRY(Qx.Assign(source.Qx));
  TRY(Qy.Assign(source.Qy));
  TRY(publicKey.Assign(source.publicKey));
  if (!includePrivate) return kOk;
  TRY(d.Assign(source.d));
  return privateKey.Assign(source.privateKey);
}

Status EcKeyParts::SetCurveByOid(std::string_view oid) {
  curveId = CurveOidToId(oid);
  return curveId == CurveId::kUnknown ? kFailed : kOk;
}

Status EcKeyParts::EncodePublicPoint(bool compressed, ByteBufferBase& out) const {
  const EcCurve* curve = GetCurve();
  if (!curve || Qx.IsEmpty() || Qy.IsEmpty()) return kInvalidEcKey;
  ByteBuffer x;
  ByteBuffer y;
  // Stored numbers may be shorter than the field: 31 bytes on a 32-byte field get one zero in
  // front, and too large a value is refused.
  TRY(FitToLength(Qx, curve->FieldSize(), x));
  TRY(FitToLength(Qy, curve->FieldSize(), y));
  return EncodeEcPoint(x, y, *curve, compressed ? PointForm::kCompressed : PointForm::kUncompressed, out);
}

Status EcKeyParts::DecodePublicPoint(ByteView encoded) {
  const EcCurve* curve = GetCurve();
  bool valid = false;
  // Without a curve `valid` stays false, so that case ends in the same status as a bad encoding.
  if (curve) TRY(EcDecodePoint(encoded, *curve, valid, Qx, Qy));
  return valid ? kOk : kInvalidEcKey;
}

bool ValidateEcKeyParts(const EcKeyParts& parts) {
  if (parts.curveId == CurveId::kUnknown || (!parts.HasPublicKey() && !parts.HasPrivateKey())) return false;
  // An absent string passes, because either half of the pair may be missing.
  const auto fits = [&](ByteView key) { return key.empty() || std::ssize(key) == CurveFieldSize(parts.curveId); };
  return !parts.IsEdwardsOrMontgomery() || (fits(parts.publicKey) && fits(parts.privateKey));
}

}  // namespace tamble
