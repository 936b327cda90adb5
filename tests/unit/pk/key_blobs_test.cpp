/*
 * Pins down how RSA, DSA and DH key numbers are laid out in CryptoAPI and CNG blobs, and which
 * numbers the writers and readers refuse. Key parts are set from hex, written to a blob and
 * compared with hex grouped by field; the CNG cases for RSA and DSA then read the blob back.
 * CryptoAPI stores numbers little-endian and CNG big-endian, so the same value looks reversed
 * between the tests.
 */
#include "pk/platform/cng_blobs.h"
#include "pk/platform/crypto_api_blobs.h"
#include "test_keys.h"

namespace tamble {
namespace {

std::string Compact(const std::string& hex) { return ToHex(FromHex(hex)); }

TEST_CASE("CryptoAPI blobs hold every number whole, or fail") {
  // The bit length is that of the modulus's bytes; n and d take those bytes, the other five numbers half, rounded up.
  const std::pair<const char*, const char*> cases[] = {
      {"00 810203", "18000000 01000100 030281 0500 0600 0000 0000 0000 070000"},
      {"01 0203", "18000000 01000100 030201 0500 0600 0000 0000 0000 070000"},
      {"8102", "10000000 01000100 0281 05 06 00 00 00 0700"},
  };
  RsaKeyParts rsa;
  SetHex(rsa.e, "0000 010001");
  SetHex(rsa.p, "05");
  SetHex(rsa.q, "06");
  SetHex(rsa.d, "07");
  ByteBuffer blob;
  for (const auto& [modulus, expected] : cases) {
    // For 010203 the header says 24 bits (18000000), though the number itself has 17. Half of
    // three bytes, rounded up, is two, so p = 05 becomes 0500.
    SetHex(rsa.n, modulus);
    blob.Clear();
    REQUIRE_OK(RsaKeyPartsToCryptoApiBlob(rsa, blob));
    CHECK_EQ(ToHex(blob), Compact(std::string("0702000000a40000 52534132") + expected));
  }
  blob.Clear();
  for (ByteBuffer* part : {&rsa.p, &rsa.e}) {
    // The modulus is still 8102, so p may take one byte and five are refused. On the second pass p
    // is 05 again, which leaves e, wider than its 32-bit field, as the reason to fail.
    SetHex(rsa.p, "05");
    SetHex(*part, "0100000001");
    CHECK_EQ(RsaKeyPartsToCryptoApiBlob(rsa, blob), Status(StatusArea::kCrypto, 9998));
  }

  // Leading zero bytes are dropped, and g is padded to the three bytes of p: 06 becomes 060000.
  // Without a seed the counter is ffffffff.
  DsaKeyParts dsa;
  SetHex(dsa.p, "00 810203");
  SetHex(dsa.q, "0405");
  SetHex(dsa.g, "06");
  SetHex(dsa.y, "00 800007");
  SetHex(dsa.x, "00 88");
  REQUIRE_OK(DsaKeyPartsToCryptoApiBlob(dsa, blob));
  CHECK_EQ(ToHex(blob), Compact("0703000000220000 44535334 18000000 10000000 00000000 08000000 ffffffff" +
                                RepeatedHex(20, 0) + "030281 0504 060000 070080 88"));
}

TEST_CASE("CNG's DSA blobs: the version by size, and back to the same parts") {
  // A 20-byte q with p of 64 or 128 bytes gets the first layout, a 32-byte q with 256 or 384 bytes
  // the second, whose header also gives the length of the seed: 28000000 is 40. A null start marks
  // sizes that are refused.
  const std::tuple<size_t, size_t, size_t, const char*> cases[] = {
      {128, 20, 0, "44535056 80000000 ffffffff ff"},
      {64, 20, 20, "44535056 40000000 00000102 05"},
      {256, 32, 0, "44505632 00010000 01000000 01000000 20000000 20000000 ffffffff ff"},
      {384, 32, 40, "44505632 80010000 01000000 01000000 28000000 20000000 00000102 05"},
      {56, 20, 0, nullptr},
      {128, 28, 0, nullptr},
      {256, 28, 0, nullptr},
      {512, 32, 0, nullptr},
  };
  for (const auto& [pLength, qLength, seedLength, start] : cases) {
    DsaKeyParts parts;
    SetHex(parts.p, "00" + RepeatedHex(pLength, 0x81));
    SetHex(parts.q, RepeatedHex(qLength, 0x82));
    SetHex(parts.g, "02");
    SetHex(parts.y, "03");
    SetHex(parts.x, "04");
    SetHex(parts.seed, RepeatedHex(seedLength, 5));
    parts.counter = 0x102;
    ByteBuffer blob;
    REQUIRE_EQ(ToCngBlob(parts, blob), start != nullptr ? kOk : Status(StatusArea::kPublicKey, -2));
    if (start == nullptr) continue;
    CHECK(ToHex(blob).starts_with(Compact(start)));

    DsaKeyParts read;
    REQUIRE_OK(FromCngBlob(blob, read));
    // The fields have fixed widths, so the parts read back need not have the lengths set above
    // until those are normalized.
    REQUIRE_OK(parts.NormalizeLengths());
    using Parts = DsaKeyParts;
    for (auto part : {&Parts::p, &Parts::q, &Parts::g, &Parts::y, &Parts::x, &Parts::seed}) {
      CHECK_EQ(ToHex(read.*part), ToHex(parts.*part));
    }
    // A counter means nothing without its seed: 0x102 is then written as ffffffff and read as 0.
    CHECK_EQ(read.counter, seedLength > 0 ? 0x102 : 0);
    CHECK(FromCngBlob(blob.View().first(blob.Length() - 1), read).Failed());
    CHECK_EQ(FromCngBlob(blob.DataAt(1), read), Status(StatusArea::kPublicKey, -2));
  }
}

TEST_CASE("CNG's RSA blob declares the modulus's own bit length, and reads back the same parts") {
  RsaKeyParts parts;
  SetHex(parts.e, "010001");
  SetHex(parts.n, "0000 010203");
  for (const auto& [part, hex] : {std::pair{&parts.p, "05"},
                                  {&parts.q, "06"},
                                  {&parts.dP, "01"},
                                  {&parts.dQ, "02"},
                                  {&parts.qInv, "03"},
                                  {&parts.d, "07"}}) {
    SetHex(*part, hex);
  }
  ByteBuffer blob;
  REQUIRE_OK(ToCngBlob(parts, blob));
  // 010203 has 17 bits, hence 11000000, where CryptoAPI's header would say 24.
  CHECK_EQ(ToHex(blob), Compact("52534133 11000000 03000000 03000000 02000000 02000000 010001 010203"
                                "0005 0006 0001 0002 0003 000007"));
  RsaKeyParts read;
  REQUIRE_OK(FromCngBlob(blob, read));
  CHECK_EQ(ToHex(read.n), "010203");
  CHECK_EQ(ToHex(read.d), "000007");
  CHECK_EQ(ToHex(read.qInv), "0003");
}

TEST_CASE("CNG's other blobs refuse numbers that do not fit") {
  ByteBuffer blob;
  RsaKeyParts rsa = TestRsaKey();
  SetHex(rsa.p, RepeatedHex(33, 1));
  CHECK_EQ(ToCngBlob(rsa, blob), Status(StatusArea::kPublicKey, -2));

  EcKeyParts ec;
  // The blob agrees with itself, 2 * 40 = 80 bytes, but its magic number stands for P-256, whose
  // coordinates take 32.
  CHECK_EQ(FromCngBlob(FromHex("45435331 28000000" + RepeatedHex(80, 1)), ec),
           Status(StatusArea::kEllipticCurves, 1409));
  CHECK_EQ(FromCngBlob(FromHex("454353"), ec), Status(StatusArea::kEllipticCurves, 1409));
  SetHex(ec.d, RepeatedHex(33, 1));
  CHECK_EQ(ToCngBlob(ec, true, EcKeyUse::kEcdsa, blob), Status(StatusArea::kEllipticCurves, 1401));
  // d still has 33 bytes, so 1410 instead of 1401 shows that the curve is judged before the
  // length.
  ec.curveId = CurveId::kSecp256k1;
  CHECK_EQ(ToCngBlob(ec, true, EcKeyUse::kEcdsa, blob), Status(StatusArea::kEllipticCurves, 1410));

  // The five-byte prime takes a field of eight bytes, and so does the generator; the length in
  // front is 12 + 8 + 8 = 28, or 1c.
  const BigInt prime(0x0102030405);
  const BigInt generator(2);
  const DhBlobs group{prime, generator};
  blob.Clear();
  REQUIRE_OK(group.WriteParameters(blob));
  CHECK_EQ(ToHex(blob), Compact("1c000000 4448504d 08000000 0000000102030405 0000000000000002"));
  BigInt longValue;
  REQUIRE_OK(BigIntOne.ShiftLeft(64, longValue));
  CHECK_EQ(group.WritePublicKey(longValue, blob), Status(StatusArea::kPublicKey, -2));
}

}  // namespace
}  // namespace tamble
