/*
 * Tests RSA from the raw power up to the paddings, key loading and key generation, with Wycheproof
 * vectors and with blocks built by hand. Most cases take a copy of one shared 512-bit key, strip
 * or damage some parts, load it and compare the exact status, so that a refusal for the wrong
 * reason fails too. The block of that key has 64 bytes, from which the message and padding lengths
 * below follow. Many cases also check that a refused call leaves its output empty or its flag
 * false.
 */
#include "crypto/crypto_component.h"
#include "pk/key_component.h"
#include "pk/primes.h"
#include "pk/rsa_generation.h"
#include "pk/rsa_operations.h"
#include "support/crypto.h"
#include "support/vectors.h"
#include "test_keys.h"

namespace tamble {
namespace {

// As long as a SHA-1 digest, which is what the default scheme signs.
const std::vector<uint8_t> kHash = Repeated(20, 0xAB);

// Loading must succeed here, so a status that a test compares afterwards comes from the operation
// and not from the key.
struct LoadedKey : RsaKey {
  explicit LoadedKey(const RsaKeyParts& parts = TestRsaKey()) { REQUIRE_OK(SetKeyParts(parts)); }
};

// dP, dQ and qInv stay empty even for a private key, so decryption has to manage with d, p and q.
RsaKeyParts PartsOf(const TestVector& vector, bool isPrivate) {
  RsaKeyParts parts;
  const auto read = [&](ByteBuffer& part, std::string name) {
    REQUIRE_OK(part.Assign(vector.Bytes((isPrivate ? "privateKey." : "publicKey.") + name)));
  };
  read(parts.n, "modulus");
  read(parts.e, "publicExponent");
  if (isPrivate) {
    read(parts.d, "privateExponent");
    read(parts.p, "prime1");
    read(parts.q, "prime2");
  }
  return parts;
}

TEST_CASE("RSA signatures: Wycheproof") {
  const std::pair<const char*, RsaSignatureScheme> files[] = {
      {"rsa_signature_2048_sha256_test.json", {"SHA256"}},
      {"rsa_pss_2048_sha256_mgf1_0_test.json", {"SHA256", true, 0}},
      {"rsa_pss_2048_sha256_mgf1_32_test.json", {"SHA256", true, 32}},
  };
  for (const auto& [file, scheme] : files) {
    for (const TestVector& vector : ReadWycheproof(file)) {
      INFO(vector.Label());
      ByteBuffer hash;
      REQUIRE_OK(HashOneShot(EngineId::kSha256, vector.Bytes("msg"), hash));
      // Starts out true, so a call that refuses without writing it is noticed.
      bool valid = true;
      const Status status = LoadedKey(PartsOf(vector, false)).VerifyHash(hash, vector.Bytes("sig"), scheme, valid);
      // Vectors that Wycheproof calls acceptable must pass here, while the decryption test below
      // wants them refused.
      CHECK_EQ(valid, !vector.IsInvalid());
      // An empty signature has a status of its own, 1108. Otherwise a PKCS #1 mismatch is no error
      // and just clears valid, while a PSS mismatch also gives 1119.
      if (!vector.Bytes("sig").empty())
        CHECK_EQ(status, scheme.usePss && !valid ? Status(StatusArea::kPublicKey, 1119) : kOk);
    }
  }
}

TEST_CASE("RSA decryption: Wycheproof") {
  for (const bool useOaep : {false, true}) {
    for (const TestVector& vector :
         ReadWycheproof(useOaep ? "rsa_oaep_2048_sha256_mgf1sha1_test.json" : "rsa_pkcs1_2048_test.json")) {
      INFO(vector.Label());
      const auto label = useOaep ? vector.Bytes("label") : std::vector<uint8_t>();
      ByteBuffer message;
      // The scheme names no MGF1 hash, so the default must be the SHA-1 of the OAEP file.
      const Status status =
          LoadedKey(PartsOf(vector, true)).Decrypt(vector.Bytes("ct"), {useOaep, label, "SHA256"}, message);
      CHECK_EQ(status.Ok(), vector.IsValid());
      CHECK_EQ(ToHex(message), status.Ok() ? vector.Text("msg") : "");
      // Whatever is wrong with an OAEP block, the status is the same, so the caller cannot tell
      // which check refused it.
      if (useOaep && status.Failed() && !vector.Bytes("ct").empty())
        CHECK_EQ(status, Status(StatusArea::kPublicKey, 1114));
    }
  }
}

TEST_CASE("RSA keys that cannot be loaded leave no key behind") {
  const std::string huge = RepeatedHex(60'000, 0xFF);
  const std::tuple<std::string, std::string, std::string, int> cases[] = {
      {"", "03", "", 1101},     {"0000", "03", "", 1102}, {"21", "", "", 1103},   {"21", "00", "07", 1104},
      {"21", "03", "00", 1105}, {huge, "03", "", 1206},   {"21", huge, "", 1206},
  };
  for (const auto& [n, e, d, code] : cases) {
    RsaKeyParts parts;
    SetHex(parts.n, n);
    SetHex(parts.e, e);
    SetHex(parts.d, d);
    // Holds a good key first. The failed load must drop it, which the 1110 from signing shows.
    LoadedKey key;
    ByteBuffer out;
    CHECK_EQ(key.SetKeyParts(parts), Status(StatusArea::kPublicKey, code));
    CHECK_EQ(key.SignHash(kHash, {}, out), Status(StatusArea::kPublicKey, 1110));
  }
}

TEST_CASE("an RSA key whose private numbers do not belong together is refused") {
  using P = RsaKeyParts;
  // A part to damage, and the parts to leave out so that a particular relation has to find the
  // damage. With d gone, a wrong dP shows against e; with e gone, a wrong d shows against dP and
  // dQ; with all three exponents gone, qInv still has to fit p and q.
  const std::pair<SecureByteBuffer P::*, std::vector<SecureByteBuffer P::*>> cases[] = {
      {&P::qInv, {}},   {&P::dP, {}}, {&P::dQ, {}},      {&P::d, {}},      {&P::p, {}},
      {&P::q, {}},      {&P::e, {}},  {&P::dP, {&P::d}}, {&P::d, {&P::e}}, {&P::qInv, {&P::d, &P::dP, &P::dQ}},
      {&P::e, {&P::d}},
  };
  for (const auto& row : cases) {
    const auto& [damaged, missing] = row;
    CAPTURE(&row - cases);
    RsaKeyParts parts = TestRsaKey();
    for (const auto part : missing) (parts.*part).Clear();
    (parts.*damaged).MutableView()[(parts.*damaged).Length() / 2] ^= 0x10;
    KeyComponent holder;
    ByteBuffer signature;
    // A good key comes first, so that the refusal is seen to remove it as well.
    REQUIRE_OK(holder.SetRsaKey(TestRsaKey()));
    CHECK_EQ(holder.SetRsaKey(parts), kRsaKeyPartsDisagree);
    CHECK_EQ(holder.ErrorText(), kRsaKeyPartsDisagreeText);
    CHECK_EQ(holder.RsaSignHash(kHash, {}, signature), kRsaNoPublicKey);
    CHECK(signature.IsEmpty());
  }
  // A part that is missing is no disagreement: any one of these four may be absent.
  for (const auto part : {&P::dP, &P::dQ, &P::qInv, &P::e}) {
    RsaKeyParts parts = TestRsaKey();
    (parts.*part).Clear();
    CHECK_OK(KeyComponent().SetRsaKey(parts));
  }
}

TEST_CASE("a private result that the public exponent does not give back is kept in") {
  // Every number agrees with the others, but 91 is no prime, so the power modulo it by dP is wrong.
  RsaKeyParts parts;
  SetHex(parts.n, "23e7");  // 91 * 101
  SetHex(parts.e, "07");
  SetHex(parts.d, "0283");
  SetHex(parts.p, "5b");
  SetHex(parts.q, "65");
  // 643 mod 90 is 13 and 643 mod 100 is 43; 7 * 13 = 91 and 7 * 43 = 301 leave 1; and 82 * 101 =
  // 8282 is 1 modulo 91. So the checks at loading find nothing.
  SetHex(parts.dP, "0d");
  SetHex(parts.dQ, "2b");
  SetHex(parts.qInv, "52");
  const LoadedKey key(parts);
  ByteBuffer out;
  // 2 to the 13th is 8192, which is 2 modulo 91, but 2 to the 7th is 128, which is 37 and not the
  // 2 that went in. Raising the result to e brings this out.
  CHECK_EQ(RsaPrivateOp(key, FromHex("02"), out), kRsaKeyPartsDisagree);
  CHECK(out.IsEmpty());
  parts.e.Clear();  // Then nothing can check the result.
  CHECK_OK(RsaPrivateOp(LoadedKey(parts), FromHex("02"), out));
}

TEST_CASE("an RSA key without its primes whose d is damaged signs nothing") {
  // Without the primes there is nothing to compare d with when the key is loaded, so each result is checked with e.
  RsaKeyParts parts = TestRsaKey();
  for (const auto part : {&RsaKeyParts::p, &RsaKeyParts::q, &RsaKeyParts::dP, &RsaKeyParts::dQ, &RsaKeyParts::qInv}) {
    (parts.*part).Clear();
  }
  const RsaSignatureScheme scheme{.hashName = "SHA1"};
  ByteBuffer signature;
  bool valid = false;
  // The control: without its primes the undamaged key still signs, so the refusals below come from
  // the flipped bit alone.
  REQUIRE_OK(LoadedKey(parts).SignHash(kHash, scheme, signature));
  REQUIRE_OK(LoadedKey().VerifyHash(kHash, signature, scheme, valid));
  CHECK(valid);

  parts.d.MutableView()[parts.d.Length() / 2] ^= 0x10;
  signature.Clear();
  CHECK_EQ(LoadedKey(parts).SignHash(kHash, scheme, signature), kRsaKeyPartsDisagree);
  CHECK(signature.IsEmpty());
  KeyComponent holder;
  // Loading still succeeds here, unlike for a damaged key with its primes; the fault comes out at
  // the first signature.
  REQUIRE_OK(holder.SetRsaKey(parts));
  CHECK_EQ(holder.RsaSignHash(kHash, scheme, signature), kRsaKeyPartsDisagree);
  CHECK_EQ(holder.ErrorText(), kRsaKeyPartsDisagreeText);
  CHECK(signature.IsEmpty());
}

TEST_CASE("a long RSA modulus takes only a short public exponent") {
  // In bytes. The length of the modulus squared times the exponent's may be 256 cubed: any exponent at 2048 bits,
  // 904 bits at 3072, 512 at 4096 and 32 at 16384.
  const std::tuple<size_t, size_t, int> cases[] = {
      {64, 64, 0},     {256, 256, 0}, {384, 113, 0},   {384, 114, 1206}, {512, 64, 0},
      {512, 65, 1206}, {2048, 4, 0},  {2048, 5, 1206}, {384, 385, 1206},
  };
  for (const auto& [modulusLength, exponentLength, code] : cases) {
    RsaKeyParts parts;
    SetHex(parts.n, RepeatedHex(modulusLength, 0xFF));
    // The leading zero must not count: 512 * 512 * 64 is exactly 256 cubed, and a 65th byte would
    // be refused. 0xFD keeps the exponent below a modulus of the same length.
    SetHex(parts.e, "00" + RepeatedHex(exponentLength, 0xFD));
    bool valid = true;
    // The key loads in each case, so the limit is applied when the key is used. The flag must turn
    // false whether the status is an error or not.
    CHECK_EQ(LoadedKey(parts).VerifyHash(kHash, Repeated(modulusLength, 1), {}, valid),
             Status(StatusArea::kPublicKey, code));
    CHECK_FALSE(valid);
  }
}

TEST_CASE("raw RSA operations: lengths, range, and the parts that each needs") {
  RsaKeyParts parts = TestRsaKey();
  const LoadedKey key(parts);
  ByteBuffer out = BufferOf("x");
  REQUIRE_OK(RsaPublicOp(key, FromHex("01"), out));
  // The public operation appends to what is there and pads to the full 64 bytes. The private one
  // drops leading zeros, so 0 comes out as no bytes at all.
  CHECK_EQ(ToHex(out), "78" + RepeatedHex(63, 0) + "01");
  CHECK_EQ(RsaPublicOp(key, parts.n, out), Status(StatusArea::kPublicKey, 1114));
  CHECK_EQ(RsaPrivateOp(key, parts.n, out), Status(StatusArea::kPublicKey, 1114));
  REQUIRE_OK(RsaPrivateOp(key, FromHex("00"), out));
  CHECK(out.IsEmpty());

  ByteBuffer ciphertext;
  REQUIRE_OK(RsaPublicOp(key, FromHex("42"), ciphertext));
  const auto decryptWithout = [&](std::initializer_list<SecureByteBuffer RsaKeyParts::*> missing) {
    parts = TestRsaKey();
    for (const auto part : missing) (parts.*part).Clear();
    const Status status = RsaPrivateOp(LoadedKey(parts), ciphertext, out);
    return status.Ok() ? ToHex(out) : std::to_string(status.Code());
  };
  // Two routes lead to the result: the primes with dP and dQ, where a missing qInv can be worked
  // out, or d with n. The last case breaks both and gives 1111.
  CHECK_EQ(decryptWithout({&RsaKeyParts::d, &RsaKeyParts::qInv}), "42");
  CHECK_EQ(decryptWithout({&RsaKeyParts::p, &RsaKeyParts::e}), "42");
  CHECK_EQ(decryptWithout({&RsaKeyParts::d, &RsaKeyParts::dP}), "1111");
}

TEST_CASE("PKCS #1 signature blocks are compared whole") {
  const LoadedKey key;
  // Signs a block made by hand, so that the bytes before the hash can be wrong. The leading zero
  // of the block is left out, hence 63 bytes: 01, the 0xFF padding and the content.
  const auto accepts = [&](const std::string& tail, const std::vector<uint8_t>& hash, RsaSignatureScheme scheme) {
    const auto content = FromHex(tail + ToHex(hash));
    ByteBuffer signature;
    REQUIRE_OK(
        RsaPrivateBlock(key, FromHex("01" + RepeatedHex(62 - content.size(), 0xFF) + ToHex(content)), signature));
    bool valid = false;
    REQUIRE_OK(key.VerifyHash(hash, signature, scheme, valid));
    return valid;
  };
  CHECK(accepts("00 3021300906052b0e03021a05000414", kHash, {}));
  // The NULL parameters, 0500, may be left out; the lengths before them then shrink by two, from
  // 0x21 to 0x1f and from 09 to 07.
  CHECK(accepts("00 301f300706052b0e03021a0414", kHash, {}));
  CHECK_FALSE(accepts(RepeatedHex(16, 7), kHash, {}));
  // Without the check the 16 bytes before the hash may hold anything, but there must be 16 of
  // them.
  CHECK(accepts(RepeatedHex(16, 7), kHash, {.checkDigestInfo = false}));
  CHECK_FALSE(accepts(RepeatedHex(17, 7), kHash, {.checkDigestInfo = false}));
  // This 36-byte hash has no DigestInfo, so the separating zero alone stands before it, and that
  // is compared even with the check off.
  for (const std::string tail : {"00", "07", "0700"}) {
    CHECK_EQ(accepts(tail, Repeated(36, 1), {.hashName = "md5sha1", .checkDigestInfo = false}), tail == "00");
  }
}

TEST_CASE("PKCS #1 encryption blocks: each fault has its code") {
  LoadedKey key;
  // Each block fills 64 bytes. The first has the shortest padding allowed, 8 bytes, and 64 - 11 =
  // 53 zeros as its message, which must not be taken for padding. Then come a wrong type, a block
  // shifted right and one shifted left, 7 bytes of padding, and no zero to end it.
  const std::pair<std::string, int> cases[] = {
      {"0002" + RepeatedHex(8, 1) + "00" + RepeatedHex(53, 0), 0},
      {"0001" + RepeatedHex(8, 1) + "00" + RepeatedHex(53, 5), 1115},
      {"000002" + RepeatedHex(8, 1) + "00" + RepeatedHex(52, 5), 1115},
      {"02" + RepeatedHex(9, 1) + "00" + RepeatedHex(53, 5), 1115},
      {"0002" + RepeatedHex(7, 1) + "00" + RepeatedHex(54, 5), 1116},
      {"0002" + RepeatedHex(62, 1), 1117},
  };
  for (const auto& [block, code] : cases) {
    ByteBuffer ciphertext;
    ByteBuffer message;
    REQUIRE_OK(RsaPublicOp(key, FromHex(block), ciphertext));
    CHECK_EQ(key.DecryptPkcs1(ciphertext, message), Status(StatusArea::kPublicKey, code));
    CHECK_EQ(message.Length(), code == 0 ? 53 : 0);
  }
  // Every fifth padding of this length has a zero byte as drawn.
  for (int round = 0; round < 40; ++round) {
    ByteBuffer ciphertext;
    ByteBuffer message;
    // The padding has 64 - 3 - 1 = 60 bytes. A zero left among them would end it early and make
    // the message longer.
    REQUIRE_OK(key.EncryptPkcs1(AsBytes("m"), ciphertext));
    REQUIRE_OK(key.DecryptPkcs1(ciphertext, message));
    CHECK_EQ(message.Text(), "m");
  }
}

TEST_CASE("RSA paddings refuse what does not fit") {
  LoadedKey key;
  ByteBuffer out;
  CHECK_EQ(key.SignHash(Repeated(32, 1), {"SHA-256"}, out), Status(StatusArea::kPublicKey, 1106));
  CHECK_EQ(key.SignHash({}, {}, out), Status(StatusArea::kPublicKey, 1107));
  CHECK_EQ(key.SignHash(kHash, {"SHA256"}, out), Status(StatusArea::kPublicKey, 1109));
  CHECK_EQ(key.SignHash(kHash, {"SHA256", true}, out), Status(StatusArea::kPublicKey, 1109));
  // The block is too short for these two: PSS needs 20 + 43 + 2 = 65 bytes, so a salt of 42 would
  // be the longest.
  CHECK_EQ(key.SignHash(Repeated(48, 1), {"SHA384"}, out), Status(StatusArea::kPublicKey, 1112));
  CHECK_EQ(key.SignHash(kHash, {"SHA1", true, 43}, out), Status(StatusArea::kPublicKey, 1112));
  CHECK_EQ(key.Encrypt({}, {}, out), Status(StatusArea::kPublicKey, 1113));
  // One byte too many: PKCS #1 has room for 64 - 11 = 53 and OAEP with SHA-1 for 64 - 2 * 20 - 2 =
  // 22. With SHA-256 OAEP needs 66 bytes before any message, so no ciphertext can be right.
  CHECK_EQ(key.Encrypt(Repeated(54, 1), {}, out), Status(StatusArea::kPublicKey, 1118));
  CHECK_EQ(key.Encrypt(Repeated(23, 1), {true}, out), Status(StatusArea::kPublicKey, 1118));
  CHECK_EQ(key.Encrypt(kHash, {true, {}, "SHA1", "nonsense"}, out), Status(StatusArea::kCrypto, 2001));
  CHECK_EQ(key.Decrypt(kHash, {true, {}, "SHA256"}, out), Status(StatusArea::kPublicKey, 1112));
  CHECK(out.IsEmpty());
  CHECK_OK(key.Encrypt(Repeated(53, 1), {}, out));
  CHECK_OK(key.Encrypt(Repeated(22, 1), {true}, out));

  ByteBuffer signature;
  bool valid = false;
  REQUIRE_OK(key.SignHash(kHash, {"SHA1", true}, signature));
  // The default salt has 20 bytes, and -1 must accept it too. INT32_MAX would overflow if the hash
  // length were simply added to it.
  for (const int32_t saltLength : {-1, 20, 0, 16, INT32_MAX}) {
    const bool matches = saltLength == -1 || saltLength == 20;
    CHECK_EQ(key.VerifyHash(kHash, signature, {"SHA1", true, saltLength}, valid),
             matches ? kOk : Status(StatusArea::kPublicKey, 1119));
    CHECK_EQ(valid, matches);
  }
  CHECK_EQ(key.VerifyHash(kHash, {}, {}, valid), Status(StatusArea::kPublicKey, 1108));
  // A signature of an impossible length is just a wrong one: no error, and valid is false.
  CHECK_OK(key.VerifyHash(kHash, Repeated(60'000, 1), {}, valid));
  CHECK_FALSE(valid);
}

TEST_CASE("RSA key generation: sizes, exports and a failing random source") {
  // One bit below the least size, a size that is no multiple of 8, one step above the largest, and
  // a negative multiple of 8.
  for (const int32_t bits : {383, 388, 4104, -8})
    CHECK_EQ(RsaKey().SetKeySize(bits), Status(StatusArea::kPublicKey, 1206));
  for (const int32_t bits : {384, 4096}) CHECK_OK(RsaKey().SetKeySize(bits));

  LoadedKey key;
  RsaKeyParts parts = TestRsaKey();
  // A loaded key is exported and not replaced, so n stays. With false, the private parts that were
  // in the target must be emptied.
  REQUIRE_OK(key.GenerateKey(false, parts));
  CHECK_EQ(ToHex(parts.n), ToHex(TestRsaKey().n));
  for (const ByteBuffer* part : {&parts.p, &parts.q, &parts.dP, &parts.dQ, &parts.qInv, &parts.d})
    CHECK(part->IsEmpty());

  // Must come after the shared key is made, since making it needs random numbers. PSS salts, PKCS
  // #1 padding and OAEP seeds need them too.
  const ScopedRandomFailure failure;
  ByteBuffer out;
  CHECK_EQ(RsaKey().GenerateKey(true, parts), kPlatformUnavailable);
  CHECK_EQ(ToHex(parts.n), ToHex(TestRsaKey().n));
  CHECK_EQ(key.SignHash(kHash, {"SHA1", true}, out), kPlatformUnavailable);
  CHECK_EQ(key.Encrypt(kHash, {}, out), kPlatformUnavailable);
  CHECK_EQ(key.Encrypt(kHash, {true}, out), kPlatformUnavailable);
  CHECK(out.IsEmpty());
}

TEST_CASE("RSA key generation draws again when the exponent divides p - 1") {
  // The first draw chooses where the search for p starts.
  struct SteeredSource : RandomSource {
    Status Generate(MutableByteView bytes) override {
      // Gives the chosen offset once, most significant byte first, and real random bytes from then
      // on, so that the second attempt can succeed.
      if (offset.IsZero()) return RandomSource::Generate(bytes);
      REQUIRE(StoreLimbs(offset.Magnitude(), bytes));
      ReverseBytes(bytes);
      offset.Clear();
      return kOk;
    }
    BigInt offset;
  } source;

  BigInt lower;
  BigInt upper;
  BigInt unsuitable;
  bool found = false;
  REQUIRE_OK(RangeOfBitLength(192, lower, upper));
  // The top byte is 182 because 182 * 182 = 33124 is at least 2 to the 15th: two such 192-bit
  // primes always give a product of the full 384 bits.
  REQUIRE_OK(BigInt(182).ShiftLeft(192 - 8, lower));
  // A prime that is 1 modulo 65537 makes p - 1 a multiple of that exponent, which then has no
  // inverse, so no d exists.
  REQUIRE_OK(RandomPrimeInRange(lower, upper, {BigIntOne, BigInt(65537)}, source, unsuitable, found));
  REQUIRE_OK(unsuitable.Sub(lower, source.offset));
  RsaKeyParts parts;
  CHECK_OK(GenerateRsaParts(384, source, parts));
}

TEST_CASE("normalising RSA parts changes lengths and never a value") {
  RsaKeyParts parts;
  SetHex(parts.n, "00 81 0000000000 01");
  SetHex(parts.p, "00 0102030405");
  SetHex(parts.q, "0000 01020304");
  SetHex(parts.d, "07");
  REQUIRE_OK(parts.NormalizeLengths());
  // n keeps its zero and its 8 bytes, and d is widened to match. Half of that is 4, but p needs 5,
  // so it loses its zero and nothing more. An absent part stays empty and does not become zeros.
  CHECK_EQ(ToHex(parts.n), "0081000000000001");
  CHECK_EQ(ToHex(parts.p), "0102030405");
  CHECK_EQ(ToHex(parts.q), "01020304");
  CHECK_EQ(ToHex(parts.d), "0000000000000007");
  CHECK(parts.dP.IsEmpty());
}

}  // namespace
}  // namespace tamble
