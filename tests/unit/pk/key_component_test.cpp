/*
 * Drives KeyComponent and the free key functions through RSA, DSA, ECDSA and EdDSA: what FIPS mode
 * refuses and with which text, which requests go to the platform, and which signatures verify. The
 * FIPS setting and the table of platform functions are process-wide, so the tests change them
 * through scoped objects, and load keys beforehand where the changed state would refuse them.
 * Errors come back as a status, with a text held by the component or put into the caller's buffer.
 */
#include "pk/key_component.h"

#include <functional>

#include "pk/der_signature.h"
#include "support/crypto.h"
#include "test_keys.h"

namespace tamble {
namespace {

const std::vector<uint8_t> kHash = Repeated(20, 0xAB);

EcKeyParts NewEcKey(CurveId curve) {
  EcKeyParts parts;
  REQUIRE_OK(GenerateEcKey(curve, parts));
  return parts;
}

// Joins code and text, so an expected "9998 " demands that the text be empty.
std::string Describe(Status status, std::string_view text) {
  return std::to_string(status.Code()) + " " + std::string(text);
}

TEST_CASE("FIPS mode refuses operations with their codes and texts") {
  KeyComponent smallRsa;
  KeyComponent rsa;
  KeyComponent dsa;
  KeyComponent ed;
  RsaKeyParts large;
  REQUIRE_OK(SoftRsaProvider().GenerateKey(2048, large));
  const EcKeyParts edKey = NewEcKey(CurveId::kEd25519);
  REQUIRE_OK(smallRsa.SetRsaKey(TestRsaKey()));
  REQUIRE_OK(rsa.SetRsaKey(large));
  REQUIRE_OK(dsa.SetDsaKey(TestDsaKey()));
  REQUIRE_OK(ed.SetEcKey(edKey));

  // The keys above must be loaded first: once the mode is on, SetEcKey refuses the Ed25519 key, as
  // one of the cases shows.
  const ScopedValue fips(ProcessSettings::UseFIPSCompliantAPI, true);
  ByteBuffer out;
  bool valid = false;
  const std::tuple<KeyComponent*, std::function<Status()>, const char*> cases[] = {
      {&smallRsa, [&] { return smallRsa.RsaSignHash(kHash, {"MD5"}, out); },
       "9999 Could not generate signature: FIPS mode requires that the RSA modulus size for signature generation must "
       "be 2048 bits or more, but the size is only 512 bits."},
      {&rsa, [&] { return rsa.RsaSignHash(kHash, {"MD5"}, out); },
       "9999 Could not generate signature with RSA: The signature hash algorithm is not supported in FIPS mode."},
      {&rsa, [&] { return rsa.RsaVerifyHash(kHash, kHash, {"SHA224"}, valid); },
       "9999 Could not verify signature with RSA: The signature hash algorithm is not supported in FIPS mode."},
      {&rsa,
       [&] {
         // Both names are MD5 and the text names the OAEP hash, so that one is judged before the
         // MGF1 hash.
         return rsa.RsaEncrypt(kHash, {true, {}, "MD5", "MD5"}, out);
       },
       "9999 Could not encrypt with RSA: The OAEP RSA hash algorithm is not supported in FIPS mode."},
      {&rsa,
       [&] {
         return rsa.RsaEncrypt(kHash, {false, {}, "sha256", "MD5"}, out);
       },
       "9999 Could not encrypt with RSA: The OAEP MGF1 hash algorithm is not supported in FIPS mode."},
      {&rsa,
       [&] {
         return rsa.RsaDecrypt(kHash, {true, {}, "MD5"}, out);
       },
       "9999 Could not decrypt with RSA: The OAEP RSA hash algorithm is not supported in FIPS mode."},
      {&rsa,
       [&] {
         return rsa.RsaDecrypt(kHash, {true, {}, "", "MD5"}, out);
       },
       "9999 Could not decrypt with RSA: The OAEP MGF1 hash algorithm is not supported in FIPS mode."},
      {&dsa, [&] { return dsa.DsaSignHash(kHash, out, false); },
       "9999 DSA error: Could not generate signature: FIPS mode requires that the DSA key size for signature "
       "generation must be 2048 or 3072 bits, but the size is 512 bits."},
      {&ed, [&] { return ed.EdDsaSign(kHash, out); },
       "1410 EdDSA error: EdDSA is not supported in FIPS compliant mode."},
      {&ed, [&] { return ed.EdDsaVerify(kHash, kHash, valid); },
       "1410 EdDSA error: EdDSA is not supported in FIPS compliant mode."},
      {&ed, [&] { return ed.SetEcKey(edKey, Provider::kOwn); }, "1410 EdDSA is unsupported in FIPS mode or CNG."},
      {&ed, [&] { return ed.EcdsaSignHash(kHash, out, false); }, "9998 "},
      {&rsa, [&] { return rsa.DsaVerifyHash(kHash, kHash, valid); }, "9998 "},
      {&rsa,
       [&] {
         return rsa.OpenRsaCertificateKey({nullptr, "\xE9"});
       },
       "9998 Cannot initialize RSA: smartCardPin contains non-ascii characters."},
      {&rsa,
       [&] {
         // The context is null as well, yet the text is about the PIN, so the PIN is judged first.
         // The next case has no bad PIN and gets the complaint about the context.
         return rsa.OpenSmartCardEcKey({nullptr, "\xE9"});
       },
       "9998 Cannot initialize ECC: smartCardPin contains non-ascii characters."},
      {&rsa, [&] { return rsa.OpenSmartCardEcKey({}); }, "9998 Context must be specified when calling this method."},
  };
  for (const auto& [holder, operation, expected] : cases) {
    // A component keeps the text of a failure, and the cases that expect "9998 " have none of
    // their own, so an earlier text could show up in them.
    holder->ClearError();
    // A separate statement, because C++ does not fix the order in which arguments are evaluated,
    // and the text must be read after the operation.
    const Status status = operation();
    CHECK_EQ(Describe(status, holder->ErrorText()), expected);
  }
  // The cases share one buffer, so a single byte written by a refused operation shows here.
  CHECK(out.IsEmpty());
  // The same key signs a SHA-256 hash in the same mode, so the refusals above were due to the
  // arguments and not to this key.
  CHECK_OK(rsa.RsaSignHash(Repeated(32, 1), {"sha256"}, out));
}

TEST_CASE("FIPS mode and the platform refuse to generate some keys") {
  ByteBuffer text;
  // Reads the text after the call in its argument has run. Nothing clears the buffer between
  // calls, so each failure must replace the text before it.
  const auto outcome = [&](Status status) { return Describe(status, text.Text()); };
  EcKeyParts ec;
  // FIPS mode is still off: asking for the platform is enough to be refused, with the same words.
  CHECK_EQ(outcome(GenerateEcKey(CurveId::kX25519, ec, Provider::kPlatform, &text)),
           "1410 Could not create EdDSA parameters: EdDSA is not supported in FIPS compliant mode.");

  const ScopedValue fips(ProcessSettings::UseFIPSCompliantAPI, true);
  RsaKeyParts rsa;
  DsaKeyParts dsa;
  CHECK_EQ(outcome(GenerateEcKey(CurveId::kSecp256k1, ec, Provider::kOwn, &text)),
           "1410 Could not create ECDSA parameters: The curve secp256k1 is not supported in FIPS compliant mode.");
  CHECK_EQ(outcome(GenerateRsaKey(2040, rsa, &text)),
           "9999 Could not create RSA parameters: FIPS mode requires that the RSA modulus size must be 2048 bits or "
           "more, but the size is only 2040 bits.");
  CHECK_EQ(outcome(GenerateDsaKey(4096, dsa, &text)),
           "9999 Could not create DSA parameters: FIPS mode requires that the DSA key size must be 2048 or 3072 bits, "
           "but the size is 4096 bits.");
  CHECK_EQ(GenerateDsaKey(1024, dsa), Status(StatusArea::kCrypto, 9999));
}

TEST_CASE("without the platform's libraries, exactly the requests that go to the platform fail") {
  const EcKeyParts ecKey = NewEcKey(CurveId::kSecp256r1);
  for (const bool inFipsMode : {false, true}) {
    for (const Provider provider : {Provider::kOwn, Provider::kPlatform, Provider::kDefault}) {
      const RsaKeyParts rsaKey = TestRsaKey();
      const DsaKeyParts dsaKey = TestDsaKey();
      const ScopedEmptyCngApi noLibraries;
      // Our own engine is there before the mode changes.
      KeyComponent holder;
      REQUIRE_OK(holder.SetRsaKey(rsaKey, Provider::kOwn));
      const ScopedValue fips(ProcessSettings::UseFIPSCompliantAPI, inFipsMode);
      // FIPS mode overrules the caller's choice, even kOwn. Outside it kDefault means our own
      // engine, so four of the six combinations go to the platform.
      const bool onPlatform = inFipsMode || provider == Provider::kPlatform;

      CHECK_EQ(holder.SetRsaKey(rsaKey, provider), onPlatform ? kFailed : kOk);
      // A failed load does not fall back on the engine loaded above: HeldProvider already names
      // the platform.
      CHECK(holder.HeldProvider() == (onPlatform ? Provider::kPlatform : Provider::kOwn));
      CHECK_EQ(holder.SetDsaKey(dsaKey, provider), onPlatform ? kPlatformUnavailable : kOk);
      CHECK_EQ(holder.SetEcKey(ecKey, provider), onPlatform ? kFailed : kOk);

      RsaKeyParts incomplete = TestRsaKey();
      // Without dP the key lacks a CRT part that CompleteRsaKey has to compute; if that fails, the
      // key stays incomplete.
      incomplete.dP.Clear();
      CHECK_EQ(CompleteRsaKey(incomplete, provider), onPlatform ? kFailed : kOk);
      CHECK_EQ(incomplete.HasCrtParts(), !onPlatform);
      EcKeyParts privateOnly;
      SetHex(privateOnly.d, "05");
      // This function takes no provider, so the mode alone decides, and the kPlatform pass outside
      // FIPS mode still succeeds.
      CHECK_EQ(ComputeEcPublicKey(privateOnly), inFipsMode ? kFailed : kOk);
      CHECK_EQ(privateOnly.HasPublicKey(), !inFipsMode);
    }
  }
}

TEST_CASE("a key component appends signatures in either form and verifies both") {
  KeyComponent holder;
  for (const bool isDsa : {true, false}) {
    REQUIRE_OK(isDsa ? holder.SetDsaKey(TestDsaKey()) : holder.SetEcKey(NewEcKey(CurveId::kSecp521r1)));
    const auto sign = isDsa ? &KeyComponent::DsaSignHash : &KeyComponent::EcdsaSignHash;
    const auto verify = isDsa ? &KeyComponent::DsaVerifyHash : &KeyComponent::EcdsaVerifyHash;
    for (const bool der : {false, true}) {
      ByteBuffer out = BufferOf("x");
      REQUIRE_OK((holder.*sign)(Repeated(32, 1), out, der));
      // A raw signature has two halves of fixed length: with the byte in front, 1 + 2 * 20 = 41
      // for this DSA key and 1 + 2 * 66 = 133 for P-521. DER adds tags and lengths.
      CHECK_EQ(out.Length() == (isDsa ? 41U : 133U), !der);
      bool valid = false;
      // The call does not say which form it passes, so verification has to recognize it. It starts
      // behind the "x", which signing had to leave in place.
      CHECK_OK((holder.*verify)(Repeated(32, 1), out.DataAt(1), valid));
      CHECK(valid);
    }
  }

  REQUIRE_OK(holder.SetEcKey(NewEcKey(CurveId::kEd25519)));
  ByteBuffer signature;
  bool valid = false;
  REQUIRE_OK(holder.EdDsaSign(kHash, signature, false, AsBytes("context")));
  CHECK((holder.EdDsaVerify(kHash, signature, valid, false, AsBytes("context")).Ok() && valid));
  // A missing context makes the signature invalid, which is an answer and not an error: the status
  // is Ok, and valid, still true from the check before, must be set to false.
  CHECK((holder.EdDsaVerify(kHash, signature, valid).Ok() && !valid));

  REQUIRE_OK(holder.SetRsaKey(TestRsaKey()));
  REQUIRE_OK(holder.ResetEngine());
  CHECK_EQ(holder.RsaSignHash(kHash, {}, signature), Status(StatusArea::kPublicKey, 1110));
}

// On these curves the order has one bit more than the field, so r and s may need a byte more than a coordinate. Each
// s here does; openssl verifies both signatures.
TEST_CASE("ECDSA halves take the length of the order, in either form") {
  struct Case {
    CurveId curve;
    const char* d;
    const char* hash;
    const char* der;
  };
  // In the first row 0215 announces 21 bytes for each integer. For r the first of them is DER's 00
  // before a high bit (c9), but for s it is 01, a real 161st bit. The second row does the same
  // with 021d, 29 bytes.
  const Case cases[] = {
      {CurveId::kSecp160k1, "2ebe57949530fcd9d6fd1d9b62032801b65c1c29", "67a1d9c4b4b442354224e88b99d2f8a0487035ca",
       "302e021500c90f5f11eee6d8e364ca7a7e13e93269e242ca09021501000000000000000000014535fce799cdb895579c"},
      {CurveId::kSecp224k1, "e4c8ea32a9275e4e5df38a37a623b9188ac6285a13122e614e2bf47b",
       "c9f093171bcf7cdfcd0bfee96c489298655dbf4c7e745d54a1100671",
       "303e021d0090ee265032e4310bf88979d38a2a6d226e19df1f4ac3f0825c4c8c37021d0100000000000000000000000000013164aa45"
       "fad93ef8884018cec47b"},
  };
  for (const Case& row : cases) {
    CAPTURE(CurveIdToName(row.curve));
    EcKeyParts key;
    key.curveId = row.curve;
    SetHex(key.d, row.d);
    REQUIRE_OK(ComputeEcPublicKey(key));
    KeyComponent holder;
    REQUIRE_OK(holder.SetEcKey(key));
    const auto der = FromHex(row.der);
    // 20 + 1 = 21 bytes for secp160k1 and 28 + 1 = 29 for secp224k1; halves of a coordinate's
    // length would lose the leading 01 of s.
    const size_t orderLength = CurveFieldSize(row.curve) + 1;
    ByteBuffer raw;
    REQUIRE_OK(SignatureDerToRaw(der, orderLength, raw));
    for (const ByteView signature : {ByteView(der), raw.View()}) {
      bool valid = false;
      CHECK_OK(holder.EcdsaVerifyHash(FromHex(row.hash), signature, valid));
      CHECK(valid);
    }
    ByteBuffer signature;
    REQUIRE_OK(holder.EcdsaSignHash(FromHex(row.hash), signature, false));
    // The length must not depend on the values: r and s that would fit into fewer bytes are
    // padded, to 42 or 58 bytes in all.
    CHECK_EQ(signature.Length(), 2 * orderLength);
  }
}

}  // namespace
}  // namespace tamble
