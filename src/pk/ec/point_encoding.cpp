/*
 * Turns curve points into byte strings and back, over prime and binary fields alike. Encoding
 * writes a form byte, then x, then y unless the form is compressed. Decoding reads the form byte
 * and hands the rest to ReadPoint; apart from infinity, a point comes out only once the curve
 * functions have recovered its y or confirmed the equation.
 */
#include "pk/ec/point_encoding.h"

#include "framework/byte_reader.h"
#include "pk/ec/binary_curve.h"
#include "pk/ec/ec_numbers.h"
#include "pk/ec/ec_status.h"
#include "pk/ec/prime_curve.h"

namespace tamble {
namespace {

constexpr uint8_t kInfinity = 0;
constexpr uint8_t kYBit = 1;

bool ReadCoordinate(ByteReader& in, const EcCurve& curve, Coordinate& value) {
  ByteView bytes;
  return in.ReadView(curve.FieldSize(), bytes).Ok() && LoadLimbs(value, bytes);
}

std::optional<EcPoint> ReadPoint(ByteReader& in, uint8_t first, const EcCurve& curve) {
  const bool binary = curve.fieldKind == FieldKind::kBinary;
  EcPoint point;
  if (curve.fieldKind == FieldKind::kNone || !ReadCoordinate(in, curve, point.x)) return std::nullopt;

  // Both parities fold into one form: 2 and 3 give 2, 6 and 7 give 6. Since 5 would give 4, the
  // uncompressed form is matched against the whole byte instead, and 5 is refused.
  const auto form = static_cast<PointForm>(first & ~kYBit);
  if (form == PointForm::kCompressed && in.AtEnd()) {
    return (binary ? Ec2mDecompress : EcpDecompress)(curve, point.x, (first & kYBit) != 0);
  }
  // The hybrid form's bit is deliberately not compared with y.
  const bool hasY = static_cast<PointForm>(first) == PointForm::kUncompressed || form == PointForm::kHybrid;
  if (!hasY || !ReadCoordinate(in, curve, point.y) || !in.AtEnd()) return std::nullopt;
  if (!(binary ? Ec2mIsOnCurve : EcpIsOnCurve)(curve, point)) return std::nullopt;
  return point;
}

}  // namespace

Status EncodeEcPoint(ByteView x, ByteView y, const EcCurve& curve, PointForm form, ByteBufferBase& out) {
  const size_t size = curve.FieldSize();
  EcPoint point;
  if (x.empty() || y.empty() || x.size() > size || y.size() > size) return kInvalidEcKey;
  if (!LoadLimbs(point.x, x) || !LoadLimbs(point.y, y)) return kInvalidEcKey;

  auto first = static_cast<uint8_t>(form);
  if (form != PointForm::kUncompressed) {
    if (curve.fieldKind == FieldKind::kNone) return kInvalidEcKey;
    // Over a prime field the bit is the parity of y, so an odd y turns 2 into 3 and 6 into 7.
    first |= curve.fieldKind == FieldKind::kBinary ? Ec2mCompressBit(curve, point) : point.y[0] & kYBit;
  }
  TRY(out.Assign({&first, 1}));
  TRY(AppendNumber(point.x, size, out));
  return form == PointForm::kCompressed ? kOk : AppendNumber(point.y, size, out);
}

Status EcDecodePoint(ByteView encoded, const EcCurve& curve, bool& valid, ByteBufferBase& x, ByteBufferBase& y) {
  valid = false;
  ByteReader in(encoded);
  uint8_t first = 0;
  // Malformed input is an answer and not a failure: kOk, with `valid` still false. Other statuses
  // come from writing x or y.
  if (in.ReadUInt8(first).Failed()) return kOk;
  if (first == kInfinity) {
    x.Clear();
    y.Clear();
  } else if (const auto point = ReadPoint(in, first, curve)) {
    TRY(FixedToBytes(point->x, curve.FieldSize(), x));
    TRY(FixedToBytes(point->y, curve.FieldSize(), y));
  } else {
    return kOk;
  }
  valid = true;
  return kOk;
}

}  // namespace tamble
