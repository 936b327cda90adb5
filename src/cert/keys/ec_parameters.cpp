#include "cert/keys/ec_parameters.h"

#include "cert/der/asn1_node.h"
#include "pk/ec/point_encoding.h"

namespace tamble {
namespace {

constexpr CurveId kExplicitCurves[] = {CurveId::kSecp256r1, CurveId::kSecp384r1, CurveId::kSecp521r1,
                                       CurveId::kSecp160k1, CurveId::kSecp192k1, CurveId::kSecp224k1,
                                       CurveId::kSecp256k1};
// Only curves over a prime field are matched: any other field type names another group (SEC 1, C.1).
constexpr std::string_view kPrimeField = "1.2.840.10045.1.1";

/// SEQUENCE { version, SEQUENCE { field type, p }, SEQUENCE { a, b, seed OPTIONAL }, base, order, cofactor OPTIONAL }.
Status ReadExplicitDomain(ByteView element, EcKeyParts& parts) {
  Asn1Node domain;
  Asn1Node field;
  Asn1Node equation;
  TRY(domain.Parse(element, 5));
  TRY(field.Parse(domain.Child(1)));
  TRY(equation.Parse(domain.Child(2), 2));

  ByteBuffer fieldType;
  ByteBuffer p;
  ByteBuffer order;
  ByteView seed;
  int32_t cofactor = kNoCofactor;
  TRY(field.Child(0).ReadOid(fieldType));
  if (!fieldType.Equals(kPrimeField)) return kDerBadContent;
  TRY(field.Child(1).ReadIntegerBytes(p));
  if (equation.ChildCount() > 2) TRY(equation.Child(2).ReadBitString(seed));
  TRY(domain.Child(4).ReadIntegerBytes(order));
  if (domain.ChildCount() > 5) TRY(domain.Child(5).ReadInteger(cofactor));

  // The form byte and two coordinates of one length: a byte more or less is not the curve's base point.
  const ByteView base = domain.Child(3).Content();
  if (base.size() % 2 == 0 || base[0] != static_cast<uint8_t>(PointForm::kUncompressed)) return kDerBadContent;
  const size_t size = (base.size() - 1) / 2;

  EcCurve curve;
  TRY(curve.SetExplicit(p, equation.Child(0).Content(), equation.Child(1).Content(), base.subspan(1, size),
                        base.subspan(1 + size, size), seed, order, cofactor));
  for (const CurveId id : kExplicitCurves) {
    if (CurveIdToDomainId(id) != curve.GetId()) continue;
    parts.curveId = id;
    return kOk;
  }
  return kDerBadContent;
}

}  // namespace

Status ReadEcParameters(ByteView element, EcKeyParts& parts) {
  ByteReader in(element);
  BerElement parameters;
  if (!ScanBerElement(in, parameters)) return kDerBadElement;
  if (parameters.Tag() == tag::kSequence) return ReadExplicitDomain(element, parts);
  if (parameters.Tag() != tag::kOid) return kOk;
  ByteBuffer oid;
  TRY(parameters.ReadOid(oid));
  return parts.SetCurveByOid(oid.Text());
}

}  // namespace tamble
