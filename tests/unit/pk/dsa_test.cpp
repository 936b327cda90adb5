/*
 * Checks the library's own DSA engine with Wycheproof vectors, with its own signatures and with
 * tiny groups that can be followed by hand. PartsOf builds a key from hex, and an empty string
 * leaves that part out. Several cases repeat a check through KeyComponent, which has to give the
 * same verdict and status as the DsaKey behind it.
 */
#include "crypto/crypto_component.h"
#include "pk/der_signature.h"
#include "pk/key_component.h"
#include "pk/number_bytes.h"
#include "support/crypto.h"
#include "support/vectors.h"
#include "test_keys.h"

namespace tamble {
namespace {

const std::vector<uint8_t> kHash = Repeated(20, 0xAB);

DsaKeyParts PartsOf(std::string_view p, std::string_view q, std::string_view g, std::string_view y,
                    std::string_view x = "") {
  DsaKeyParts parts;
  for (const auto& [part, hex] : {std::pair{&parts.p, p}, {&parts.q, q}, {&parts.g, g}, {&parts.y, y}, {&parts.x, x}}) {
    SetHex(*part, hex);
  }
  return parts;
}

// The engine itself, and a component in front of it, which hands the engine raw halves: one reading on both routes.
TEST_CASE("DSA: Wycheproof") {
  for (const TestVector& vector : ReadWycheproof("dsa_2048_256_sha256_test.json")) {
    INFO(vector.Label());
    const auto text = [&](std::string name) { return vector.Text("publicKey." + name); };
    const DsaKeyParts parts = PartsOf(text("p"), text("q"), text("g"), text("y"));
    DsaKey key;
    REQUIRE_OK(key.SetKeyParts(parts));
    ByteBuffer hash;
    REQUIRE_OK(HashOneShot(EngineId::kSha256, vector.Bytes("msg"), hash));
    const auto signature = vector.Bytes("sig");
    bool valid = false;
    // An empty signature is the one input here that ends with a status; malformed ones come back
    // as kOk with `valid` false.
    CHECK_EQ(key.VerifyHash(hash, signature, valid), signature.empty() ? Status(StatusArea::kPublicKey, 1205) : kOk);
    KeyComponent holder;
    REQUIRE_OK(holder.SetDsaKey(parts));
    bool validThere = false;
    CHECK_EQ(holder.DsaVerifyHash(hash, signature, validThere),
             signature.empty() ? Status(StatusArea::kPublicKey, 1205) : kOk);
    CHECK_EQ(validThere, valid);

    // Zeros before r or s and bytes after the SEQUENCE are passed over on purpose: signers write them.
    const std::string& comment = vector.Text("comment");
    const bool isTolerated = comment == "prepending 0's to r" || comment == "prepending 0's to s" ||
                             comment.starts_with("appending unused 0's to sequence");
    CHECK_MESSAGE(valid == (!vector.IsInvalid() || isTolerated), comment);
  }
}

TEST_CASE("DSA signatures have a fixed length and verify raw and as DER, whatever the hash's length") {
  DsaKeyParts parts = TestDsaKey();
  const std::string y = ToHex(parts.y);
  parts.y.Clear();
  REQUIRE_OK(parts.ComputePublicKey());
  // The recomputed y may carry leading zeros, so the numbers are compared without them.
  CHECK_EQ(ToHex(SignificantBytes(parts.y)), y);

  DsaKey key;
  REQUIRE_OK(key.SetKeyParts(parts));
  // Shorter than, equal to and longer than the 20-byte q, whose length also gives the 2 * 20 = 40
  // raw bytes.
  for (const size_t hashLength : {16, 20, 64}) {
    const auto hash = Repeated(hashLength, 0xEE);
    ByteBuffer raw;
    ByteBuffer der;
    REQUIRE_OK(key.SignHash(hash, raw));
    REQUIRE_OK(SignatureRawToDer(raw, der));
    CHECK_EQ(raw.Length(), 40);
    const auto verifies = [&](ByteView signature) {
      bool valid = false;
      REQUIRE_OK(key.VerifyHash(hash, signature, valid));
      return valid;
    };
    CHECK(verifies(raw));
    CHECK(verifies(der));
    CHECK_FALSE(verifies(raw.View().first(19)));
    CHECK_FALSE(verifies(Repeated(60'000, 1)));
  }
}

TEST_CASE("DSA draws again when r or s starts with a zero byte") {
  // With so small a q, some pairs in 500 would.
  DsaKey key;
  // p = 263, q = 131, g = 4, x = 3 and y = 4^3 = 64. r and s take one byte each, so a zero first
  // byte means that the value itself is zero.
  REQUIRE_OK(key.SetKeyParts(PartsOf("0107", "83", "04", "40", "03")));
  for (int round = 0; round < 500; ++round) {
    ByteBuffer signature;
    REQUIRE_OK(key.SignHash(kHash, signature));
    REQUIRE_EQ(signature.Length(), 2);
    CHECK((signature.View()[0] != 0 && signature.View()[1] != 0));
  }
}

TEST_CASE("unsound DSA keys end with a status") {
  DsaKey key;
  ByteBuffer out;
  CHECK_EQ(key.SetKeyParts(PartsOf("0107", "83", "04", "")), Status(StatusArea::kPublicKey, 1201));
  // 0, 1 and p itself generate no subgroup of order q.
  for (const char* g : {"00", "01", "0107"})
    CHECK_EQ(key.SetKeyParts(PartsOf("0107", "83", g, "40")), Status(StatusArea::kPublicKey, 1201));
  // 0x7f leaves its top bit clear, unlike the orders 83 and fff1 that are accepted below.
  CHECK_EQ(key.SetKeyParts(PartsOf("0107", "7f", "04", "40")), Status(StatusArea::kPublicKey, 1201));
  CHECK_EQ(key.SetKeyParts(PartsOf(RepeatedHex(60'000, 1), "83", "04", "40")), Status(StatusArea::kPublicKey, 1206));
  CHECK_EQ(key.SetKeyParts(PartsOf(RepeatedHex(2048, 1), RepeatedHex(65, 1), "04", "40")),
           Status(StatusArea::kPublicKey, 1206));
  // The empty hash is reported first, although no key is loaded either: every SetKeyParts so far
  // has failed.
  CHECK_EQ(key.SignHash({}, out), Status(StatusArea::kPublicKey, 1202));
  CHECK_EQ(key.SignHash(kHash, out), Status(StatusArea::kPublicKey, 1203));
  REQUIRE_OK(key.SetKeyParts(PartsOf("0107", "83", "04", "40")));
  CHECK_EQ(key.SignHash(kHash, out), Status(StatusArea::kPublicKey, 1204));
  // Here r is always below 256.
  REQUIRE_OK(key.SetKeyParts(PartsOf("0b", "fff1", "02", "", "03")));
  // r = 2^k mod 11 is at most 10 while each half takes the two bytes of q, so its first byte is
  // zero on every draw. Signing has to give up with a status and not draw for ever.
  CHECK_EQ(key.SignHash(kHash, out), Status(StatusArea::kPublicKey, 1201));
  CHECK(out.IsEmpty());
}

TEST_CASE("DSA: a component refuses a private key whose y is not g^x, and keeps no key") {
  KeyComponent holder;
  ByteBuffer signature;
  REQUIRE_OK(holder.SetDsaKey(PartsOf("0107", "83", "04", "40", "03")));  // 4^3 = 64
  REQUIRE_OK(holder.DsaSignHash(kHash, signature, false));
  // 0x41 is plainly wrong; 0x0140 ends in the right byte, 40, and is caught only if the whole
  // number is compared.
  for (const char* y : {"41", "0140"}) {
    CAPTURE(y);
    signature.Clear();
    CHECK_EQ(holder.SetDsaKey(PartsOf("0107", "83", "04", y, "03")), kDsaBadKey);
    // The key from the first load must not survive the refused one.
    CHECK_EQ(holder.DsaSignHash(kHash, signature, false), kDsaNoParameters);
    CHECK(signature.IsEmpty());
  }
  // Without y, or without x, there is nothing to compare.
  CHECK_OK(holder.SetDsaKey(PartsOf("0107", "83", "04", "", "03")));
  CHECK_OK(holder.SetDsaKey(PartsOf("0107", "83", "04", "41")));
}

// A component in front of the engine says, as the engine does, that there is no hash or no key, whatever the form.
TEST_CASE("DSA: a component reports a missing hash or key as its engine does") {
  ByteBuffer raw;
  ByteBuffer der;
  DsaKey signer;
  REQUIRE_OK(signer.SetKeyParts(TestDsaKey()));
  REQUIRE_OK(signer.SignHash(kHash, raw));
  REQUIRE_OK(SignatureRawToDer(raw, der));
  KeyComponent loaded;
  REQUIRE_OK(loaded.SetDsaKey(TestDsaKey()));
  KeyComponent unloaded;
  REQUIRE(unloaded.SetDsaKey(PartsOf("0107", "83", "04", "")).Failed());
  // The SEQUENCE claims seven bytes but its two INTEGERs fill six, leaving ff over.
  const auto unfilled = FromHex("3007020101020101ff");
  for (const ByteView signature : {raw.View(), der.View(), ByteView(unfilled)}) {
    CAPTURE(ToHex(signature));
    bool valid = true;
    CHECK_EQ(loaded.DsaVerifyHash({}, signature, valid), Status(StatusArea::kPublicKey, 1202));
    CHECK_EQ(unloaded.DsaVerifyHash(kHash, signature, valid), Status(StatusArea::kPublicKey, 1203));
    CHECK_FALSE(valid);
  }
}

TEST_CASE("DSA key generation: sizes, exports and a failing random source") {
  // 448 and 4160 are multiples of 64 outside the accepted range; 1000 is no multiple of 64.
  for (const int32_t bits : {448, 1000, 4160})
    CHECK_EQ(DsaKey().SetKeySize(bits), Status(StatusArea::kPublicKey, 1206));
  DsaKeyParts parts = TestDsaKey();
  DsaKey key;
  REQUIRE_OK(key.SetKeyParts(parts));
  // With a key loaded, this exports that key and makes no new one: y stays the same, and false has
  // to empty the x that `parts` held.
  REQUIRE_OK(key.GenerateKey(false, parts));
  CHECK_EQ(ToHex(parts.y), ToHex(TestDsaKey().y));
  CHECK(parts.x.IsEmpty());

  const ScopedRandomFailure failure;
  ByteBuffer out;
  CHECK_EQ(DsaKey().GenerateKey(true, parts), kPlatformUnavailable);
  // Each signature needs a fresh random k; without one, signing has to stop.
  CHECK_EQ(key.SignHash(kHash, out), kPlatformUnavailable);
}

TEST_CASE("normalising DSA parts pads to the standard lengths and cuts nothing") {
  // Byte lengths of p and q, then of q and x afterwards. With a 128-byte p, a 28-byte q is not
  // shortened, though x is padded to 20; with a 256-byte p, a 27-byte q grows to 28 and a 31-byte
  // q to 32.
  const std::tuple<size_t, size_t, size_t, size_t> cases[] = {
      {128, 20, 20, 20}, {128, 28, 28, 20}, {256, 27, 28, 28}, {256, 31, 32, 32}, {384, 28, 32, 32}};
  for (const auto& [pLength, qLength, qAfter, xAfter] : cases) {
    DsaKeyParts parts = PartsOf("00" + RepeatedHex(pLength, 0xFF), RepeatedHex(qLength, 0xFF), "02", "", "03");
    REQUIRE_OK(parts.NormalizeLengths());
    CHECK((parts.p.Length() == pLength && parts.g.Length() == pLength && parts.y.IsEmpty()));
    CHECK_EQ(parts.q.Length(), qAfter);
    CHECK_EQ(parts.x.Length(), xAfter);
  }
}

}  // namespace
}  // namespace tamble
