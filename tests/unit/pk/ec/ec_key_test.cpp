/*
 * Holds the software elliptic-curve engine to exact status codes for incomplete, mismatched and
 * out-of-range keys, and checks key generation and the ways a shared secret becomes a derived key.
 * Keys come from the helpers of ec_test_keys.h, which load each one into a fresh engine, so most
 * checks share no state. Where one engine or holder is used twice, the order of the calls is part
 * of what is checked. Expected derivations are rebuilt from the hash, HMAC and TLS PRF code or
 * compared with fixed vectors.
 */
#include "crypto/hash/internal_hmac.h"
#include "crypto/kdf/tls_prf.h"
#include "ec_test_keys.h"
#include "framework/hex.h"
#include "pk/ec/ecdh.h"
#include "pk/key_component.h"
#include "pk/pk_status.h"
#include "support/crypto.h"

namespace tamble {
namespace {

// Serves as hash, signature, coordinate or public key wherever only its length of 32 counts, or
// the fact that it is wrong.
const std::vector<uint8_t> kHash(32, 0xA5);

// Returns the status alone and drops the secret. A key that does not load fails the test inside
// EngineOf, so the status is that of the agreement.
Status Agree(const EcKeyParts& own, const EcKeyParts& peer) {
  ByteBuffer secret;
  return EngineOf(own)->DeriveSecret(peer, Derivation::kRaw, secret);
}

Status Sign(const EcKeyParts& key, ByteView hash) {
  ByteBuffer signature;
  return EngineOf(key)->SignHash(hash, signature);
}

TEST_CASE("EC keys: incomplete keys are refused on loading or on use") {
  const EcKeyParts key = NewEcKey(CurveId::kSecp256r1);
  SoftEcProvider engine;
  ByteBuffer out;
  // Starts as true, so the check after the failing call proves that the call itself cleared it.
  bool valid = true;
  CHECK_EQ(engine.VerifyHash(kHash, kHash, valid), kInvalidEcKey);
  CHECK_FALSE(valid);

  EcKeyParts onlyX = PublicHalf(key);
  onlyX.Qy.Clear();
  REQUIRE_OK(engine.SetKeyParts(key));
  CHECK_EQ(engine.SetKeyParts(onlyX), kInvalidEcKey);
  CHECK_EQ(engine.SignHash(kHash, out), kEcNoPublicKey);  // The key before is gone.
  CHECK_EQ(onlyX.EncodePublicPoint(false, out), kInvalidEcKey);
  // 31 bytes, one fewer than an X25519 private key has.
  CHECK_EQ(engine.SetKeyParts(EcKeyOfPrivate(CurveId::kX25519, ByteView(kHash).first(31))), kInvalidEcKey);
  EcKeyParts unknown = PublicHalf(key);
  CHECK_EQ(unknown.SetCurveByOid("1.2.3"), kFailed);
  // After the OID that was not found the parts no longer load, although they were taken from a
  // good P-256 key.
  CHECK_EQ(engine.SetKeyParts(unknown), kInvalidEcKey);

  // A private key alone does load; it is signing and verifying that ask for the public part, each
  // with a status of its own.
  const EcKeyParts onlyPrivate = EcKeyOfPrivate(key.curveId, key.d);
  CHECK_EQ(Sign(key, {}), kEcNoData);
  CHECK_EQ(Sign(onlyPrivate, kHash), kEcNoPublicKey);
  CHECK_EQ(Sign(PublicHalf(key), kHash), kEcNoPrivateKey);
  CHECK_EQ(EngineOf(onlyPrivate)->VerifyHash(kHash, kHash, valid), kInvalidEcKey);
  CHECK_EQ(EngineOf(key)->EdDsaSign(kHash, out, false, {}), kInvalidEcKey);

  CHECK_EQ(Agree(PublicHalf(key), key), kEcNoPrivateKey);
  CHECK_EQ(Agree(key, onlyX), kEcNoPublicKey);
  // Both curves have 32-byte coordinates, so a comparison of lengths would not tell them apart.
  CHECK_EQ(Agree(key, NewEcKey(CurveId::kSecp256k1)), kEcCurveMismatch);
  CHECK_EQ(Agree(NewEcKey(CurveId::kEd25519), NewEcKey(CurveId::kEd25519)), kInvalidEcKey);

  // The single byte 00 encodes the point at infinity. Decoding accepts it, but the agreement
  // treats the peer as having no public key.
  EcKeyParts infinity = PublicHalf(key);
  CHECK_OK(infinity.DecodePublicPoint(FromHex("00")));
  CHECK_EQ(Agree(key, infinity), kEcNoPublicKey);
}

TEST_CASE("EC keys: hostile numbers give a status") {
  EcKeyParts key = NewEcKey(CurveId::kSecp256r1);
  const std::vector<uint8_t> huge(60000, 0x7F);
  ByteBuffer signature;
  REQUIRE_OK(EngineOf(key)->SignHash(huge, signature));
  // ECDSA takes only as many leading bits of the hash as the group order has, 256 here. The
  // signature over 60000 bytes therefore also fits their first 32.
  CHECK(Verifies(key, ByteView(huge).first(32), signature));
  // Verifies insists on a good status, so a signature of absurd or zero length has to come out as
  // an invalid one and not as an error.
  CHECK_FALSE(Verifies(key, huge, huge));
  CHECK_FALSE(Verifies(key, huge, {}));

  // Coordinates that are set directly have not been through the decoder.
  for (const ByteView y : {ByteView(kHash), ByteView(huge)}) {
    EcKeyParts offCurve = PublicHalf(key);
    REQUIRE_OK(offCurve.Qy.Assign(y));
    // A point off the curve makes verification answer false with a good status, while the
    // agreement reports the key itself.
    CHECK_FALSE(Verifies(offCurve, huge, signature));
    CHECK_EQ(Agree(key, offCurve), kInvalidEcKey);
  }

  // A private key has to lie between 1 and n - 1. The first value is too long for the fixed-size
  // number, and the second is n itself, the smallest one that is too large.
  for (const auto& [d, status] :
       {std::pair{ByteView(huge), kFixedNumberOverflow}, {key.GetCurve()->n, kInvalidEcKey}}) {
    EcKeyParts bad = EcKeyOfPrivate(key.curveId, d);
    CHECK_EQ(ComputeEcPublicKeySoft(bad), status);
    REQUIRE_OK(key.d.Assign(d));
    CHECK_EQ(KeyComponent().SetEcKey(key), status);
  }
}

TEST_CASE("EC keys: a private key with a public key that is not its own is refused") {
  for (const CurveId curve :
       {CurveId::kSecp256r1, CurveId::kSecp521r1, CurveId::kEd25519, CurveId::kEd448, CurveId::kX25519}) {
    CAPTURE(CurveIdToName(curve));
    const EcKeyParts key = NewEcKey(curve);
    const EcKeyParts other = NewEcKey(curve);
    EcKeyParts mixed;
    REQUIRE_OK(mixed.CopyFrom(other));
    // The bit flipped after this leaves a public key that does not belong to the private one. X is
    // changed on the Weierstrass curves, the encoded key on the others.
    REQUIRE_OK(mixed.Assign(key, true));
    (mixed.IsEdwardsOrMontgomery() ? mixed.publicKey : mixed.Qx).MutableView()[3] ^= 1;
    KeyComponent holder;
    CHECK_OK(holder.SetEcKey(key));
    CHECK_EQ(holder.SetEcKey(mixed), kEcKeyPartsDisagree);
    CHECK_EQ(holder.ErrorText(), kEcKeyPartsDisagreeText);
    ByteBuffer out;
    // The holder took the good key before it refused this one. It may sign with neither of them
    // and must leave the output empty. X25519 goes through the ECDSA call, which has to fail too.
    CHECK_NE(mixed.IsEdDsaCurve() ? holder.EdDsaSign(kHash, out) : holder.EcdsaSignHash(kHash, out, false), kOk);
    CHECK(out.IsEmpty());
  }
}

TEST_CASE("EC keys: generation") {
  EcKey key(CurveId::kX25519);
  EcKeyParts first, second;
  REQUIRE_OK(key.GenerateKey(false, first));
  REQUIRE_OK(key.GenerateKey(true, second));
  CHECK_FALSE(first.HasPrivateKey());
  // Both calls hand out the same pair; the flag only decides whether the private part comes along.
  CHECK_EQ(ToHex(first.publicKey), ToHex(second.publicKey));
  REQUIRE_EQ(second.privateKey.Length(), 32);
  // An X25519 secret is stored clamped: the low three bits are 0, and the top two bits are 01, so
  // the last byte lies between 0x40 and 0x7F.
  CHECK_EQ(second.privateKey.View()[0] % 8, 0);
  CHECK_EQ(second.privateKey.View()[31] >> 6, 1);
  CHECK_EQ(EcKey(CurveId::kUnknown).GenerateKey(true, first), kUnsupportedCurve);

  // A public key that is there stays, even a wrong one.
  REQUIRE_OK(second.publicKey.Assign(kHash));
  CHECK_OK(ComputeEcPublicKeySoft(second));
  CHECK(second.publicKey.Equals(kHash));
}

TEST_CASE("EC keys: without random bytes there is no key and no ECDSA signature") {
  const EcKeyParts key = NewEcKey(CurveId::kSecp160k1);
  // Comes after the key above, whose generation needs random bytes itself.
  const ScopedRandomFailure failure;
  CHECK_EQ(Sign(key, kHash), kPlatformUnavailable);
  for (int32_t id = 0; id < kCurveCount; ++id) {
    EcKeyParts parts;
    CHECK_EQ(EcKey(CurveId{id}).GenerateKey(true, parts), kPlatformUnavailable);
    CHECK_FALSE(parts.HasPrivateKey());
  }
}

TEST_CASE("EC keys: each derivation frames the shared secret and uses its own hash") {
  const auto engine = EngineOf(NewEcKey(CurveId::kX25519));
  const EcKeyParts peer = NewEcKey(CurveId::kX25519);
  const std::vector<uint8_t> seed(64, 7);
  const DerivationInputs inputs{AsBytes("before"), seed, AsBytes("key")};
  const auto derive = [&](int32_t id) {
    // Starts with old content, so a derivation that appended to the buffer instead of replacing it
    // would be noticed.
    ByteBuffer out = BufferOf("stale");
    REQUIRE_OK(engine->DeriveSecret(peer, Derivation{id}, out, inputs));
    return ToHex(out);
  };
  // Id 99 yields the shared secret with neither framing nor hash, and all expected values are
  // built from it.
  const auto z = FromHex(derive(99));
  const auto framed = FromHex(ToHex(inputs.prepend) + ToHex(z) + ToHex(seed));

  ByteBuffer expected;
  // The ids are consecutive: 0 to 6 are the plain hashes, 7 to 11 the HMACs and 12 the TLS PRF.
  // The order of the names in both lists therefore matters.
  int32_t id = 0;
  for (const char* name : {"SHA1", "SHA256", "SHA384", "SHA512", "MD2", "MD4", "MD5"}) {
    REQUIRE_OK(HashContext(InternalHashIdFromName(name)).Digest(framed, expected));
    CHECK_EQ(derive(id++), ToHex(expected));
  }
  for (const char* name : {"SHA1", "SHA256", "SHA384", "SHA512", "MD5"}) {
    InternalHmac hmac;
    REQUIRE_OK(hmac.Init(InternalHashIdFromName(name), inputs.hmacKey));
    REQUIRE_OK(hmac.Compute(framed, expected));
    CHECK_EQ(derive(id++), ToHex(expected));
  }
  // The PRF gets the secret unframed, with the prepended bytes as label and the appended ones as
  // seed, and makes 48 bytes.
  REQUIRE_OK(TlsPrfWithLabel(z, inputs.prepend, seed, 48, expected));
  CHECK_EQ(derive(12), ToHex(expected));
  CHECK_EQ(derive(13), derive(0));

  // These come before any look at the keys.
  SoftEcProvider empty;
  // The seed here has 32 bytes, where the 64 above were accepted.
  CHECK_EQ(empty.DeriveSecret(peer, Derivation::kTlsPrf, expected, {seed, kHash}), kKdfBadSeed);
  CHECK_EQ(empty.DeriveSecret(peer, Derivation::kTlsPrf, expected, {{}, seed}), kKdfNoLabel);
}

TEST_CASE("EC keys: the concatenation KDF") {
  // RFC 7518, appendix C, which keeps the first 16 bytes.
  const auto engine = EngineOf(
      EcKeyOfPrivate(CurveId::kSecp256r1, FromHex("d3f3716913d4310a0026de741b3f18893afc8114f0c84682ba677e313a13988a")));
  // The curve stays at its default, which has to match the engine's P-256, or the agreement would
  // report a mismatch.
  EcKeyParts peer;
  REQUIRE_OK(AppendFromHex(peer.Qx, "c1e349cb61ec70248ce801034c3834e1b88ebe1161cb25af38741f785fcfc4c4"));
  REQUIRE_OK(AppendFromHex(peer.Qy, "7bc96708ef80952b53f8d2555fe72b841ed04588628b1d378a594939500ec9c9"));
  // Each of these fields is a four-byte big-endian length and that many bytes, 7, 5 and 3. The key
  // length in bits, 0x80 = 128, has no such prefix.
  const auto algorithm = FromHex("00000007 4131323847434d"), u = FromHex("00000005 416c696365");
  const auto v = FromHex("00000003 426f62"), bits = FromHex("00000080");
  ByteBuffer out;
  // An empty hash name selects SHA-256, which the RFC's example uses.
  REQUIRE_OK(engine->DeriveKeyConcat(peer, "", {algorithm, u, v, bits}, out));
  CHECK_EQ(ToHex(out).substr(0, 32), "56aa8deaf8236d205c2228cd71a7101a");

  // From `openssl kdf SSKDF`: a second round, cut short.
  REQUIRE_OK(engine->DeriveKeyConcat(peer, "SHA1", {algorithm, u, v, bits, AsBytes("x")}, out));
  // SHA-1 gives 20 bytes a round, so these 32 are one whole round and 12 bytes of the next.
  CHECK_EQ(ToHex(out), "0a34baf786a50b4a77429aa067abf95925130e6235174937e5bb293037578ca1");

  CHECK_EQ(engine->DeriveKeyConcat(peer, "SHA0", {algorithm, u, v}, out), kUnknownAlgorithm);
  CHECK_EQ(engine->DeriveKeyConcat(peer, "", {{}, u, v}, out), kKdfNoAlgorithmId);
  CHECK_EQ(engine->DeriveKeyConcat(peer, "", {algorithm, {}, v}, out), kKdfNoPartyUInfo);
  CHECK_EQ(engine->DeriveKeyConcat(peer, "", {algorithm, u, {}}, out), kKdfNoPartyVInfo);
}

}  // namespace
}  // namespace tamble
