/*
 * Drives the CNG-backed RSA, DSA, elliptic-curve and Diffie-Hellman keys through a fake of the
 * Windows API and compares them with the library's own engines. RunAgainstFake counts a scenario's
 * platform calls, then repeats it with one call failing at a time, so scenarios return a Status
 * and leave by TRY. ExchangeSignatures crosses two holders of one key. A FakeCng is declared
 * before the keys that use it, so that they are destroyed while it still exists.
 */
#include <functional>

#include "crypto/hash/hash_context.h"
#include "fake_cng.h"
#include "pk/der_signature.h"
#include "pk/dh_groups.h"
#include "pk/diffie_hellman.h"
#include "pk/ec/ec_key_generation.h"
#include "pk/key_component.h"
#include "pk/platform/cng_dsa_key.h"
#include "pk/platform/cng_ec_key.h"
#include "pk/platform/cng_rsa_key.h"
#include "test_keys.h"

namespace tamble {
namespace {

const std::vector<uint8_t> kHash = Repeated(20, 0xAB);
const std::vector<uint8_t> kOtherHash = Repeated(20, 0xAC);

// The scenario must succeed, and must pass on the failure of any one platform call. No run may leave a handle open.
void RunAgainstFake(const std::function<Status()>& scenario) {
  int calls = 0;
  {
    const FakeCng fake;
    REQUIRE_OK(scenario());
    calls = fake.calls;
  }
  // With no calls the loop would not run, and a scenario that bypassed the platform would pass.
  REQUIRE(calls > 0);
  for (int failing = 1; failing <= calls; ++failing) {
    CAPTURE(failing);
    const FakeCng fake(failing);
    // A scenario has to repeat the same number of calls. If a later run made fewer, call `failing`
    // would not be reached and kOk would come back.
    CHECK_EQ(scenario(), FakeCng::kInjectedFailure);
  }
}

// Each side checks the other's signature. `verify` and `sign` take the holder first.
template <class Sign, class Verify>
Status ExchangeSignatures(KeyComponent& platform, KeyComponent& own, Sign sign, Verify verify) {
  for (const auto& [signer, verifier] : {std::pair{&platform, &own}, {&own, &platform}}) {
    ByteBuffer signature;
    bool valid = false;
    TRY(sign(*signer, signature));
    TRY(verify(*verifier, kHash, signature, valid));
    CHECK(valid);
    // The wrong hash goes to the platform key in both rounds, so it judges its own signature and
    // the other engine's. `valid` is still true here, and a mismatch must clear it while the
    // status stays kOk.
    TRY(verify(platform, kOtherHash, signature, valid));
    CHECK_FALSE(valid);
  }
  return kOk;
}

TEST_CASE("platform RSA: the paddings agree with our own") {
  RunAgainstFake([] {
    KeyComponent platform;
    KeyComponent own;
    TRY(platform.SetRsaKey(TestRsaKey(), Provider::kPlatform));
    TRY(own.SetRsaKey(TestRsaKey()));
    for (const RsaSignatureScheme& scheme : {RsaSignatureScheme{"RAW"}, {"sha1", true}, {"SHA1", true, 5}}) {
      TRY(ExchangeSignatures(
          platform, own, [&](auto& holder, auto& out) { return holder.RsaSignHash(kHash, scheme, out); },
          [&](auto& holder, auto& hash, auto& bytes, bool& valid) {
            return holder.RsaVerifyHash(hash, bytes, scheme, valid);
          }));
    }
    for (const RsaEncryptionScheme& scheme : {RsaEncryptionScheme{}, {true, kHash, "md5", "MD5"}}) {
      for (const auto& [sender, receiver] : {std::pair{&platform, &own}, {&own, &platform}}) {
        ByteBuffer ciphertext;
        ByteBuffer message;
        TRY(sender->RsaEncrypt(AsBytes("secret"), scheme, ciphertext));
        TRY(receiver->RsaDecrypt(ciphertext, scheme, message));
        CHECK_EQ(message.Text(), "secret");
      }
    }
    return kOk;
  });
}

TEST_CASE("platform RSA: keys are generated and completed") {
  RunAgainstFake([] {
    const ScopedValue fips(ProcessSettings::UseFIPSCompliantAPI, true);
    RsaKeyParts parts;
    TRY(GenerateRsaKey(2048, parts));
    // RSA allows several private exponents for one modulus, so equal hex means that completion
    // picks the same d as generation.
    const std::string made = ToHex(parts.d) + ToHex(parts.qInv);
    parts.d.Clear();
    parts.qInv.Clear();
    TRY(CompleteRsaKey(parts));
    CHECK_EQ(ToHex(parts.d) + ToHex(parts.qInv), made);
    return kOk;
  });
}

TEST_CASE("platform RSA refuses what it would get wrong, and forgets the key before") {
  CngRsaKey key;
  ByteBuffer out;
  REQUIRE_OK(key.SetKeyParts(TestRsaKey()));
  // The input has SHA-224's 28 bytes, so it is the hash name and not the length that is refused.
  CHECK_EQ(key.SignHash(Repeated(28, 1), {"SHA224"}, out), Status(StatusArea::kCrypto, 9998));
  CHECK_EQ(key.Encrypt(kHash, {true, {}, "", "SHA256"}, out), Status(StatusArea::kCrypto, 9998));
  bool valid = true;
  // CNG's PSS padding structure names one hash for both message and mask, so SHA-1 with a SHA-256
  // mask cannot be expressed.
  const RsaSignatureScheme otherMask{.hashName = "SHA1", .usePss = true, .mgf1HashName = "SHA256"};
  CHECK_EQ(key.VerifyHash(kHash, Repeated(64, 1), otherMask, valid), Status(StatusArea::kCrypto, 9998));
  CHECK_FALSE(valid);
  RsaKeyParts unequal = TestRsaKey();
  SetHex(unequal.p, RepeatedHex(33, 1));
  CHECK_EQ(key.SetKeyParts(unequal), Status(StatusArea::kPublicKey, -2));
  // The first key was good for signing, so this status shows that the failed SetKeyParts dropped
  // it.
  CHECK_EQ(key.SignHash(kHash, {}, out), Status(StatusArea::kPublicKey, -2));
}

TEST_CASE("platform DSA agrees with our own") {
  RunAgainstFake([] {
    DsaKeyParts parts;
    TRY(CngDsaKey().GenerateKey(512, parts));
    CHECK((parts.counter == 9 && parts.seed.Length() == 20));
    KeyComponent platform;
    KeyComponent own;
    TRY(platform.SetDsaKey(parts, Provider::kPlatform));
    // The own engine gets TestDsaKey() and not `parts`; the signatures cross over because the fake
    // generates that same key.
    TRY(own.SetDsaKey(TestDsaKey()));
    return ExchangeSignatures(
        platform, own, [](auto& holder, auto& out) { return holder.DsaSignHash(kHash, out, true); },
        std::mem_fn(&KeyComponent::DsaVerifyHash));
  });
}

TEST_CASE("platform DSA takes hashes that are shorter or longer than q, though Windows does not") {
  const FakeCng fake;
  CngDsaKey generated;
  CngDsaKey imported;
  DsaKey own;
  DsaKeyParts parts;
  REQUIRE_OK(generated.GenerateKey(512, parts));
  REQUIRE_OK(imported.SetKeyParts(parts));
  REQUIRE_OK(own.SetKeyParts(parts));
  // q has 20 bytes here. The 16-byte hash has to gain four zero bytes in front, and the 32-byte
  // one has to lose its last twelve, the 04 bytes. DSA reads a hash from its leftmost bits, so
  // padding or cutting at the other end would give a number that our own engine rejects.
  for (const auto& hash : {FromHex("01" + RepeatedHex(15, 2)), FromHex(RepeatedHex(20, 3) + RepeatedHex(12, 4))}) {
    ByteBuffer signature;
    bool valid = false;
    REQUIRE_OK(generated.SignHash(hash, signature));
    CHECK((own.VerifyHash(hash, signature, valid).Ok() && valid));
    CHECK((imported.VerifyHash(hash, signature, valid).Ok() && valid));
  }
}

Status ExchangeEcdsaSignatures(CurveId curve) {
  EcKeyParts parts;
  TRY(GenerateEcKey(curve, parts, Provider::kPlatform));
  KeyComponent platform;
  KeyComponent own;
  TRY(own.SetEcKey(parts));
  // `own` already holds the complete key. Qx is derived afresh for the platform holder, and a
  // wrong result would make the two disagree.
  parts.Qx.Clear();
  TRY(CngEcKey().ComputePublicKey(parts));
  TRY(platform.SetEcKey(parts, Provider::kPlatform));
  // The engine itself, too, takes DER.
  return ExchangeSignatures(
      platform, own, [](auto& holder, auto& out) { return holder.EcdsaSignHash(kHash, out, true); },
      [](auto& holder, auto& hash, auto& bytes, bool& valid) { return holder.Ec()->VerifyHash(hash, bytes, valid); });
}

TEST_CASE("platform ECDSA agrees with our own") {
  RunAgainstFake([] { return ExchangeEcdsaSignatures(CurveId::kSecp256r1); });
  const FakeCng fake;
  CHECK_OK(ExchangeEcdsaSignatures(CurveId::kSecp384r1));
  CHECK_OK(ExchangeEcdsaSignatures(CurveId::kSecp521r1));
}

TEST_CASE("platform ECDH agrees with our own, and checks its inputs before any call") {
  EcKeyParts ours;
  EcKeyParts theirs;
  REQUIRE_OK(GenerateEcKeyPair(CurveId::kSecp256r1, ours));
  REQUIRE_OK(GenerateEcKeyPair(CurveId::kSecp256r1, theirs));
  // The TLS PRF seed joins the two 32-byte randoms of a handshake, 64 bytes in all.
  const auto seed = Repeated(64, 7);
  const auto agree = [&](auto derive) {
    KeyComponent platform;
    KeyComponent own;
    ByteBuffer secret;
    ByteBuffer expected;
    TRY(platform.SetEcKey(ours, Provider::kPlatform));
    TRY(own.SetEcKey(theirs));
    TRY(derive(*platform.Ec(), theirs, secret));
    TRY(derive(*own.Ec(), ours, expected));
    CHECK_EQ(ToHex(secret), ToHex(expected));
    return kOk;
  };
  RunAgainstFake([&] {
    return agree([&](auto& ec, auto& peer, auto& out) {
      return ec.DeriveKeyConcat(peer, "", {kHash, kOtherHash, seed, AsBytes("public"), AsBytes("private")}, out);
    });
  });

  const FakeCng fake;
  for (const Derivation derivation :
       {Derivation::kRaw, Derivation::kSha384, Derivation::kHmacSha256, Derivation::kTlsPrf}) {
    CHECK_OK(agree([&](auto& ec, auto& peer, auto& out) {
      return ec.DeriveSecret(peer, derivation, out, {kHash, seed, kOtherHash});
    }));
  }

  CngEcKey key;
  ByteBuffer out;
  bool valid = false;
  // No key is loaded yet. Signing and deriving report 1404 and verification 1403, but verification
  // looks at the hash (1402) and the signature (1405) first.
  CHECK_EQ(key.DeriveSecret(theirs, Derivation::kRaw, out), Status(StatusArea::kEllipticCurves, 1404));
  CHECK_EQ(key.SignHash(kHash, out), Status(StatusArea::kEllipticCurves, 1404));
  CHECK_EQ(key.VerifyHash({}, kHash, valid), Status(StatusArea::kEllipticCurves, 1402));
  CHECK_EQ(key.VerifyHash(kHash, {}, valid), Status(StatusArea::kEllipticCurves, 1405));
  CHECK_EQ(key.VerifyHash(kHash, kHash, valid), Status(StatusArea::kEllipticCurves, 1403));
  REQUIRE_OK(key.SetKeyParts(ours));
  // Taken after SetKeyParts, which may call the platform itself. An unchanged count at the end
  // shows that the refusals in between made no call.
  const int calls = fake.calls;
  CHECK_EQ(key.DeriveSecret({}, Derivation::kRaw, out), Status(StatusArea::kEllipticCurves, 1403));
  CHECK_EQ(key.DeriveSecret(theirs, Derivation::kTlsPrf, out, {kHash, kHash}),
           Status(StatusArea::kEllipticCurves, 1407));
  CHECK_EQ(key.DeriveSecret(theirs, Derivation::kTlsPrf, out, {{}, seed}), Status(StatusArea::kEllipticCurves, 1408));
  // Each call supplies one value more than the last, so the codes show that the first three are
  // required and checked in order.
  CHECK_EQ(key.DeriveKeyConcat(theirs, "", {}, out), Status(StatusArea::kEllipticCurves, 1411));
  CHECK_EQ(key.DeriveKeyConcat(theirs, "", {kHash}, out), Status(StatusArea::kEllipticCurves, 1412));
  CHECK_EQ(key.DeriveKeyConcat(theirs, "", {kHash, kHash}, out), Status(StatusArea::kEllipticCurves, 1413));
  theirs.curveId = CurveId::kSecp384r1;
  CHECK_EQ(key.DeriveSecret(theirs, Derivation::kRaw, out), Status(StatusArea::kEllipticCurves, 1414));
  CHECK_EQ(fake.calls, calls);
}

TEST_CASE("platform Diffie-Hellman takes its width from the prime, however short or long the peer's value is") {
  BigInt prime;
  REQUIRE_OK(prime.ParseDigits(FfdheGroupPrimes[3], 16));
  RunAgainstFake([&] {
    const ScopedValue fips(ProcessSettings::UseFIPSCompliantAPI, true);
    BigInt x(5);
    BigInt value;
    BigInt expected;
    // x goes in as 5 and comes back as a different exponent, so the expected value is computed
    // with the returned x.
    TRY(DhComputePublicValue(BigInt(2), prime, value, x));
    TRY(BigInt(2).ModPow(x, prime, expected));
    CHECK((value.Equals(expected) && !x.Equals(BigInt(5))));

    TRY(DhComputeSharedSecret(BigInt(3), BigInt(1000), prime, value));
    // 3^1000 has 1585 bits and stays below the prime, so no reduction is needed. The one-byte peer
    // value and this result are both shorter than the prime.
    TRY(BigInt(3).Pow(1000, expected));
    CHECK(value.Equals(expected));
    TRY(prime.ShiftLeft(1, value));
    // Twice the prime is too long for its width. Were a platform call made first, the run that
    // fails it would report the injected failure here and not -2.
    CHECK_EQ(DhComputeSharedSecret(value, x, prime, value), Status(StatusArea::kPublicKey, -2));
    return kOk;
  });
}

TEST_CASE("platform Diffie-Hellman hashes the framed secret when a hash is named") {
  const FakeCng fake;
  ByteBuffer out;
  ByteBuffer expected;
  const CngDhOptions options{.kdfName = L"HASH", .hashName = "SHA384", .prepend = AsBytes("<"), .append = AsBytes(">")};
  REQUIRE_OK(CngDhAgree(BigInt(3), BigInt(4), BigInt(227), out, options));
  // 3^4 mod 227 = 81 = 0x51. The prime fits in one byte, yet the secret is hashed as eight,
  // between the `<` (3c) and `>` (3e) of the options.
  REQUIRE_OK(HashContext(HashId::kSha384).Digest(FromHex("3c 0000000000000051 3e"), expected));
  CHECK_EQ(ToHex(out), ToHex(expected));
}

TEST_CASE("a certificate's key is opened, unlocked, and freed only by its owner") {
  for (const bool isRsa : {true, false}) {
    // CERT_NCRYPT_KEY_SPEC stands for a CNG key, the next two for a legacy CSP key, and 3 for
    // neither. The element type is spelled out because the macros differ in type.
    for (const DWORD keySpec : std::initializer_list<DWORD>{CERT_NCRYPT_KEY_SPEC, AT_KEYEXCHANGE, AT_SIGNATURE, 3}) {
      for (const bool callerFrees : {true, false}) {
        const FakeCng fake;
        // False for just one combination, a CNG key that the caller must not free. GetKeyParts
        // then shows no private part, yet signing still has to work.
        const bool exportable = callerFrees || keySpec != CERT_NCRYPT_KEY_SPEC;
        const FakeCng::Certificate certificate{isRsa ? BCRYPT_RSA_ALGORITHM : BCRYPT_ECDSA_P256_ALGORITHM, keySpec,
                                               callerFrees, exportable};
        const CertificateKeyRequest request{&certificate, callerFrees ? "12" : "", CRYPT_ACQUIRE_SILENT_FLAG};
        KeyComponent holder;
        const Status status = isRsa ? holder.OpenRsaCertificateKey(request) : holder.OpenSmartCardEcKey(request);
        REQUIRE_EQ(status, keySpec == 3 ? kFailed : kOk);
        if (status.Failed()) continue;
        // The PIN arrives as UTF-16LE with its terminator: "12" becomes 31 00, 32 00, 00 00.
        CHECK_EQ(ToHex(AsBytes(fake.pin)), callerFrees ? "310032000000" : "");
        CHECK_EQ(isRsa ? holder.Rsa()->GetKeyParts().HasPrivateKey() : holder.Ec()->GetKeyParts().HasPrivateKey(),
                 exportable);

        ByteBuffer signature;
        CHECK_OK(isRsa ? holder.RsaSignHash(kHash, {}, signature) : holder.EcdsaSignHash(kHash, signature, false));
        CHECK_EQ(signature.Length(), 64);
      }
    }
  }
}

}  // namespace
}  // namespace tamble
