/*
 * Tests the elliptic-curve code against known multiples, small fields that can be searched in
 * full, and a second implementation of the same arithmetic. Load and TimesBase lead from a domain
 * number to a computed point, which EncodeEcPoint and EcDecodePoint carry to bytes and back. The
 * last cases cover the curve catalogue, explicit parameters and the fitting of numbers to a
 * length.
 */
#include "pk/ec/binary_curve.h"
#include "pk/ec/binary_field.h"
#include "pk/ec/curve_id.h"
#include "pk/ec/ec_numbers.h"
#include "pk/ec/ec_status.h"
#include "pk/ec/field_algorithms.h"
#include "pk/ec/point_encoding.h"
#include "pk/ec/prime_curve.h"
#include "pk/ec/prime_field.h"
#include "pk/ec/special_field.h"
#include "support/test.h"

namespace tamble {
namespace {

// Least significant limb first: the number is 0x0123456789ABCDEF1357.
constexpr Limb kFactor[] = {0xCDEF1357, 0x456789AB, 0x0123};

// kFactor times each base point: the first byte of its compressed form, and the end of its y. From `openssl ec`, and
// for the sets that it lacks from affine arithmetic in Python. Domain 4 is no Weierstrass curve.
constexpr struct {
  int32_t domain;
  // 2 or 3. On a prime curve it is 2 plus the lowest bit of y: domain 0 ends in 79, which is odd,
  // hence 3. On a binary curve the bit comes from y/x, so domain 28 has 3 although its y is even.
  uint8_t form;
  uint64_t endOfY;
} kMultiples[] = {
    {0, 3, 0x4C705D79FBC26A79},  {1, 3, 0xD09A680E06277C65},  {2, 2, 0xC4039049CC67F50A},  {3, 2, 0xBA45095881A30C60},
    {5, 2, 0x525B3C30FA550448},  {6, 2, 0x9E72EC4F7DA4D378},  {7, 2, 0xB4092949CE1A31C6},  {8, 2, 0x9601571B4C938D2A},
    {9, 2, 0x9D31A576B82843B4},  {10, 2, 0x57D3588AC6EC5B3E}, {11, 2, 0x816FDE57DFEC071A}, {12, 3, 0x0E74663D6377A8AB},
    {13, 3, 0x7062E2CFFB0EB027}, {14, 2, 0xC9D848DEC2CD56DE}, {15, 3, 0xF42D08E2EEA4FADD}, {16, 2, 0xF1179CDCC156F042},
    {17, 3, 0xF319F908B119F7F4}, {18, 3, 0x51F98FAF2712234A}, {19, 3, 0x185B3CA965CC0251}, {20, 3, 0xE8F9E5263974C739},
    {21, 2, 0x2F76F4A4978488EC}, {22, 2, 0x1D9719CA568DDD2A}, {23, 2, 0x410F278F4748D956}, {24, 2, 0x4EE2C5B4DAB4D527},
    {25, 2, 0x486C3CCA6467DB77}, {26, 2, 0xD1B8DE966994FD4A}, {27, 3, 0x1A7C8C22A44A306F}, {28, 3, 0x3AFB77AFBB1C4DCE},
    {29, 3, 0x8682C614D81E1BD7}, {30, 2, 0xC98F22D3FE612F64}, {31, 2, 0x7BD3DACCC5EDA7E2}, {32, 3, 0xFBA6A60A7959DB9A},
    {58, 2, 0x01178E9358EDD85A}, {59, 3, 0xA5988E0C23A0730F}, {60, 2, 0x679B89ED1C501170}, {61, 2, 0x1FBE8E1F0051D164},
    {62, 3, 0xA5988E0C23A0730F}, {63, 2, 0x1FBE8E1F0051D164}, {64, 3, 0x07E4C87D925FCC09}, {65, 2, 0x599FDFADF249A76C},
    {66, 2, 0xEAEBCB32DED617D0}, {67, 2, 0x970671F94B82845E}, {68, 2, 0xA7EE4E3EBC12A9BA}, {69, 3, 0x627F5373B1AA3305},
    {70, 2, 0xDA8F220BBACB36D8}, {71, 2, 0xA3E3A983A7517098}, {72, 2, 0x74407E8783B375CE}, {73, 2, 0x975562F932020632},
    {74, 2, 0xDA509DDEC455A300}, {75, 2, 0xD28E907189D6CE06}, {76, 2, 0x9555DE5262479486}, {77, 3, 0xF970BDCA80630F27},
    {78, 2, 0xDAB21409E2DA4048}, {79, 2, 0xDD29893DC67449C6},
};

EcCurve Load(int32_t domain) {
  EcCurve curve;
  REQUIRE_OK(curve.LoadById(domain));
  return curve;
}

// An empty result is the point at infinity.
std::optional<EcPoint> TimesBase(const EcCurve& curve, ConstLimbs k) {
  return (curve.fieldKind == FieldKind::kBinary ? Ec2mMul : EcpMul)(curve, BasePoint(curve), k);
}

bool Decodes(ByteView encoded, const EcCurve& curve) {
  ByteBuffer x, y;
  // Starts true so that a rejected point has to clear it; malformed input is an answer here and no
  // error status.
  bool valid = true;
  REQUIRE_OK(EcDecodePoint(encoded, curve, valid, x, y));
  return valid;
}

TEST_CASE("curves: every domain has a base point of order n, a known multiple, and encodings that round-trip") {
  for (const auto& known : kMultiples) {
    INFO("domain ", known.domain);
    const EcCurve curve = Load(known.domain);
    CHECK(curve.IsValid());
    CHECK_EQ(curve.id, known.domain);
    CHECK_FALSE(TimesBase(curve, SignificantLimbs(CurveConstant(curve.n))));

    const EcPoint point = TimesBase(curve, kFactor).value();
    ByteBuffer x, y;
    REQUIRE_OK(FixedToBytes(point.x, curve.FieldSize(), x));
    REQUIRE_OK(FixedToBytes(point.y, curve.FieldSize(), y));
    CHECK_EQ(LoadBE(y), known.endOfY);

    for (const auto& [form, first] : {std::pair<PointForm, int>{PointForm::kCompressed, known.form},
                                      {PointForm::kHybrid, known.form + 4},
                                      {PointForm::kUncompressed, 4}}) {
      ByteBuffer encoded, decodedX, decodedY;
      bool valid = false;
      REQUIRE_OK(EncodeEcPoint(x, y, curve, form, encoded));
      CHECK_EQ(encoded.ByteAt(0), first);
      REQUIRE_OK(EcDecodePoint(encoded, curve, valid, decodedX, decodedY));
      CHECK((valid && decodedX.Equals(x) && decodedY.Equals(y)));
    }

    ByteBuffer base;
    REQUIRE_OK(EncodeEcPoint(curve.Gx, curve.Gy, curve, PointForm::kUncompressed, base));
    CHECK(Decodes(base, curve));
    base.MutableView().back() ^= 1;
    CHECK_FALSE(Decodes(base, curve));
  }
}

TEST_CASE("curves: the base point of domain 4 satisfies the Montgomery equation") {
  const EcCurve curve = Load(4);
  const PrimeField f(curve.p);
  const auto a = f.Enter(CurveConstant(curve.a));
  const auto u = f.Enter(BasePoint(curve).x);
  const auto v = f.Enter(BasePoint(curve).y);
  // The curve is v^2 = u^3 + a*u^2 + u, with the right side nested as u * (u * (u + a) + 1).
  CHECK(AreEqual(f, f.Square(v), f.Mul(u, f.Add(f.Mul(u, f.Add(u, a)), f.One()))));
}

TEST_CASE("curves: scalars beyond the order wrap round, also where the window meets an equal point") {
  for (const int32_t domain : {0, 7}) {
    const EcCurve curve = Load(domain);
    // Since n*G is infinity, (n + excess)*G equals excess*G. An excess of 0 would repeat the check
    // of the first case.
    for (Limb excess = 1; excess < 32; ++excess) {
      Coordinate k = CurveConstant(curve.n);
      AddLimbs(k, k, {&excess, 1});
      CHECK(TimesBase(curve, SignificantLimbs(k)) == TimesBase(curve, {&excess, 1}));
    }
  }
}

TEST_CASE("curves: malformed points are not valid") {
  const EcCurve curve = Load(0);
  const std::string x = ToHex(curve.Gx), y = ToHex(curve.Gy), p = ToHex(curve.p), zero(64, '0');
  CHECK(Decodes(FromHex("02" + zero), curve));
  CHECK(Decodes(FromHex("06" + x + y), curve));  // The bit contradicts y.
  // p as x is refused although it equals 0 modulo p and x = 0 decodes: coordinates have to be
  // reduced. x = 1 has no y on this curve. The others have a wrong length or an unknown first
  // byte.
  for (const std::string& bad : {std::string(), "02" + p, "02" + x + y, "02" + zero.substr(1) + "1", "04" + x,
                                 "04" + x + y + "00", "04" + x + y.substr(2), "05" + x + y, "01" + x, "08" + x + y}) {
    INFO(bad);
    CHECK_FALSE(Decodes(FromHex(bad), curve));
  }

  // P-521 has room for a coordinate that is right modulo p.
  const EcCurve wide = Load(2);
  EcPoint shifted = BasePoint(wide);
  // 2p needs at most 522 bits and 17 limbs hold 544, so the sum does not wrap. It still satisfies
  // the equation modulo p, so a range check has to reject it.
  AddLimbs(shifted.y, shifted.y, CurveConstant(wide.p));
  CHECK_FALSE(EcpIsOnCurve(wide, shifted));
}

TEST_CASE("curves: a binary point with x = 0 decompresses, and one beyond the field does not") {
  const EcCurve curve = Load(21);
  // With x = 0 the usual division by x^2 is impossible; y is the square root of b.
  CHECK(Ec2mIsOnCurve(curve, Ec2mDecompress(curve, {}, false).value()));
  // Adding the field polynomial keeps the residue but sets a bit beyond the field's degree.
  CHECK_FALSE(Ec2mDecompress(curve, BinaryField::Add(BasePoint(curve).x, CurveConstant(curve.p)), false));
}

TEST_CASE("curves: roots are found exactly where they exist, in small fields of every form") {
  // 43 is 3 modulo 4, 53 is 5 modulo 8, and 73 and 193 are 1 modulo 8, which call for different
  // ways to take a root.
  for (const uint8_t prime : {43, 53, 73, 193}) {
    const PrimeField f({&prime, 1});
    int roots = 0;
    for (Limb a = 0; a < prime; ++a) {
      const auto root = SquareRoot(f, SmallElement(f, a));
      if (root) CHECK_EQ(f.Leave(f.Square(*root))[0], a);
      roots += root.has_value();
    }
    // Zero and half of the other elements are squares: 22 of 43.
    CHECK_EQ(roots, (prime + 1) / 2);
  }
  // Degree 7 and degree 8: the half-trace that solves the equation in odd degrees does not carry
  // over to even ones.
  for (const auto& [polynomial, size] : {std::pair<const char*, Limb>{"83", 128}, {"011b", 256}}) {
    const BinaryField f(FromHex(polynomial));
    Limb solved = 0;
    for (Limb beta = 0; beta < size; ++beta) {
      const auto z = f.SolveQuadratic({beta});
      if (z) CHECK_EQ(BinaryField::Add(f.Square(*z), *z)[0], beta);
      solved += z.has_value();
    }
    // z and z + 1 give the same beta, so exactly half of the elements can be reached.
    CHECK_EQ(solved, size / 2);
  }
}

// Compares a field with its own reduction against the general one, on numbers made of extreme limbs.
template <class Field>
void CheckAgainstGeneralField(int32_t domain) {
  const PrimeField general(Load(domain).p);
  const Field special;
  // 0xFFFFFFED is the lowest limb of 2^255 - 19 and 0x7FFFFFFF its highest. Repeated entries make
  // runs of zeros and ones likelier, where carries and borrows travel farthest.
  constexpr Limb kExtremes[] = {0, 0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFED, 0xFFFFFFFE, ~0u, ~0u, ~0u};
  uint32_t state = 1;
  const auto draw = [&] {
    ElementOf<Field> number;
    // The seed is fixed, so a failure can be repeated. The shift drops the low bits, which in such
    // a generator have short periods.
    for (Limb& limb : number) limb = kExtremes[((state = state * 1664525 + 1013904223) >> 16) % std::size(kExtremes)];
    return number;
  };
  const auto same = [&](const ElementOf<Field>& a, const Coordinate& b) {
    // The two fields may hold elements in different forms and widths, so they are compared as
    // plain numbers without leading zero limbs.
    return std::ranges::equal(SignificantLimbs(special.Leave(a)), SignificantLimbs(general.Leave(b)));
  };
  for (int i = 0; i < 3000; ++i) {
    const auto x = draw(), y = draw();
    const auto a = special.Enter(x), b = special.Enter(y);
    const auto c = general.Enter(x), d = general.Enter(y);
    REQUIRE(same(special.Add(a, b), general.Add(c, d)));
    REQUIRE(same(special.Sub(a, b), general.Sub(c, d)));
    REQUIRE(same(special.Mul(a, b), general.Mul(c, d)));
    REQUIRE(same(special.Square(a), general.Square(c)));
  }
}

TEST_CASE("curves: the special reductions agree with Montgomery's") {
  CheckAgainstGeneralField<FieldP256>(0);
  CheckAgainstGeneralField<Field25519>(3);
}

TEST_CASE("curves: the catalogue leads from identifiers to built-in domains") {
  for (int32_t i = 0; i < kCurveCount; ++i) {
    const auto id = static_cast<CurveId>(i);
    CHECK(CurveOidToId(CurveIdToOid(id)) == id);
    const EcCurve* curve = FindBuiltinCurve(CurveIdToDomainId(id));
    REQUIRE(curve);
    // Ed448 counts one byte more, 57 for a field of 56.
    CHECK_EQ(curve->FieldSize() + (id == CurveId::kEd448), CurveFieldSize(id));
  }
  CHECK(CurveOidToId("1.3.36.3.3.2.8.1.1.2") == CurveId::kBrainpoolP160t1);
  CHECK(CurveOidToId("") == CurveId::kUnknown);
  for (const CurveId unknown : {CurveId::kUnknown, CurveId{kCurveCount}}) {
    CHECK_EQ(CurveFieldSize(unknown), -1);
    CHECK(CurveIdToName(unknown).empty());
  }
  // Domain 5 loads by number, as kMultiples shows, but is not in the built-in set.
  CHECK_FALSE(FindBuiltinCurve(5));
  CHECK_EQ(EcCurve().LoadById(40), kUnsupportedCurve);
  CHECK_FALSE(Load(kExplicitDomain).IsValid());
  CHECK_EQ(Load(19).FieldBits(), 163);
}

TEST_CASE("curves: explicit parameters are identified as numbers") {
  const EcCurve p384 = Load(1);
  // Leading zeros must neither hide a known curve nor enlarge its field size.
  const auto paddedP = FromHex("0000" + ToHex(p384.p));
  EcCurve same;
  REQUIRE_OK(same.SetExplicit(paddedP, p384.a, p384.b, p384.Gx, p384.Gy, {}, p384.n, 1));
  CHECK_EQ(same.GetId(), 1);
  CHECK_EQ(same.FieldSize(), 48);
  // A wrong or unstated cofactor is enough to deny the set its known identity, though SetExplicit
  // accepts it.
  for (const int32_t cofactor : {7, -1, kNoCofactor}) {
    EcCurve other;
    REQUIRE_OK(other.SetExplicit(p384.p, p384.a, p384.b, p384.Gx, p384.Gy, {}, p384.n, cofactor));
    CHECK_EQ(other.GetId(), kExplicitDomain);
  }

  // A base point of the sender's choosing must not pass for the real curve.
  EcCurve forged;
  REQUIRE_OK(forged.SetExplicit(p384.p, p384.a, p384.b, p384.Gx, p384.Gx, {}, p384.n, 1));
  CHECK_EQ(forged.GetId(), kExplicitDomain);
}

TEST_CASE("curves: a number is fitted to exactly its length") {
  ByteBuffer number = BufferOf(FromHex("000005"));
  // Input and output are the same buffer. Going from three bytes to two drops a zero; 010005 would
  // lose its 01 and is refused.
  REQUIRE_OK(FitToLength(number, 2, number));
  CHECK_EQ(ToHex(number), "0005");
  REQUIRE_OK(FitToLength(number, 4, number));
  CHECK_EQ(ToHex(number), "00000005");
  CHECK_EQ(FitToLength(FromHex("010005"), 2, number), kInvalidEcKey);
}

}  // namespace
}  // namespace tamble
