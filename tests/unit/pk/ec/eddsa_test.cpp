/*
 * Runs EdDSA, X25519 and X448 against published vectors, and then against wrong lengths and
 * unreduced points. Each signature vector goes through CheckSigned, which derives the public key,
 * signs, and verifies with an engine that holds only the public half. For the prehash variants it
 * first calls the free functions with the plain message and then the engine with the digest. Both
 * ways have to give the same bytes, as EdDSA signatures are deterministic.
 */
#include "pk/ec/eddsa.h"

#include "crypto/hash/hash_context.h"
#include "ec_test_keys.h"
#include "pk/ec/xdh.h"
#include "support/vectors.h"

namespace tamble {
namespace {

// One vector, with all strings in hexadecimal. The message is the plain one even when prehash is
// set, because CheckSigned does the hashing.
struct Signed {
  CurveId curve;
  bool prehash;
  std::string secret, message, context, signature;
};

// Derives the public key, signs and verifies, all through the engine.
void CheckSigned(const Signed& known) {
  INFO(known.signature);
  EcKeyParts key = EcKeyOfPrivate(known.curve, FromHex(known.secret));
  // A wrong public key would not go unnoticed: EdDSA hashes it into the signature, which would
  // then differ from the vector.
  REQUIRE_OK(ComputeEcPublicKeySoft(key));
  ByteBuffer message = BufferOf(FromHex(known.message));
  const auto context = FromHex(known.context);
  ByteBuffer signature;
  if (known.prehash) {
    const bool is448 = known.curve == CurveId::kEd448;
    // The false says that the message has not been hashed yet, so these functions hash it
    // themselves.
    REQUIRE_OK(
        (is448 ? Ed448phSign : Ed25519phSign)(message, false, context, key.publicKey, key.privateKey, signature));
    CHECK_EQ(ToHex(signature), known.signature);
    CHECK((is448 ? Ed448phVerify : Ed25519phVerify)(message, false, context, key.publicKey, signature));
    // With prehash set the engine expects the digest, of 64 bytes for both curves, so it takes the
    // message's place for all calls below.
    REQUIRE_OK(HashContext(is448 ? HashId::kShake256 : HashId::kSha512).Digest(message, message));
  }
  REQUIRE_OK(EngineOf(key)->EdDsaSign(message, signature, known.prehash, context));
  CHECK_EQ(ToHex(signature), known.signature);

  const auto verifier = EngineOf(PublicHalf(key));
  // False before the first call and true before the second, so each call has to write its own
  // answer.
  bool valid = false;
  CHECK_OK(verifier->EdDsaVerify(message, signature, valid, known.prehash, context));
  CHECK(valid);
  // A signature is bound to its context. For plain Ed25519 a context even changes the variant,
  // since the empty one selects the algorithm without a context.
  CHECK_OK(verifier->EdDsaVerify(message, signature, valid, known.prehash, AsBytes("other")));
  CHECK_FALSE(valid);
}

TEST_CASE("EdDSA: the vectors of RFC 8032") {
  // Entries five to eight share a pattern: compared with the fifth, the sixth changes only the
  // context, the seventh only the message and the eighth only the secret. Code that ignored one of
  // these would repeat the fifth signature and fail. The last two entries do the same for the
  // context of Ed448 with prehash.
  const Signed kVectors[] = {
      {CurveId::kEd25519, false, "9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60", "", "",
       "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a3"
       "3bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b"},
      {CurveId::kEd25519, false, "4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb", "72", "",
       "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15"
       "996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00"},
      {CurveId::kEd25519, false, "c5aa8df43f9f837bedb7442f31dcb7b166d38535076f094b85ce3a2e0b4458f7", "af82", "",
       "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16"
       "f290ae67f760984dc6594a7c15e9716ed28dc027beceea1ec40a"},
      {CurveId::kEd25519, false, "833fe62409237b9d62ec77587520911e9a759cec1d19755b7da901b96dca3d42",
       "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274f"
       "c1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f",
       "",
       "dc2a4459e7369633a52b1bf277839a00201009a3efbf3ecb69bea2186c26b58909351fc9ac90"
       "b3ecfdfbc7c66431e0303dca179c138ac17ad9bef1177331a704"},
      {CurveId::kEd25519, false, "0305334e381af78f141cb666f6199f57bc3495335a256a95bd2a55bf546663f6",
       "f726936d19c800494e3fdaff20b276a8", "666f6f",
       "55a4cc2f70a54e04288c5f4cd1e45a7bb520b36292911876cada7323198dd87a8b36950b9513"
       "0022907a7fb7c4e9b2d5f6cca685a587b4b21f4b888e4e7edb0d"},
      {CurveId::kEd25519, false, "0305334e381af78f141cb666f6199f57bc3495335a256a95bd2a55bf546663f6",
       "f726936d19c800494e3fdaff20b276a8", "626172",
       "fc60d5872fc46b3aa69f8b5b4351d5808f92bcc044606db097abab6dbcb1aee3216c48e8b3b6"
       "6431b5b186d1d28f8ee15a5ca2df6668346291c2043d4eb3e90d"},
      {CurveId::kEd25519, false, "0305334e381af78f141cb666f6199f57bc3495335a256a95bd2a55bf546663f6",
       "508e9e6882b979fea900f62adceaca35", "666f6f",
       "8b70c1cc8310e1de20ac53ce28ae6e7207f33c3295e03bb5c0732a1d20dc64908922a8b052cf"
       "99b7c4fe107a5abb5b2c4085ae75890d02df26269d8945f84b0b"},
      {CurveId::kEd25519, false, "ab9c2853ce297ddab85c993b3ae14bcad39b2c682beabc27d6d4eb20711d6560",
       "f726936d19c800494e3fdaff20b276a8", "666f6f",
       "21655b5f1aa965996b3f97b3c849eafba922a0a62992f73b3d1b73106a84ad85e9b86a7b6005"
       "ea868337ff2d20a7f5fbd4cd10b0be49a68da2b2e0dc0ad8960f"},
      {CurveId::kEd25519, true, "833fe62409237b9d62ec77587520911e9a759cec1d19755b7da901b96dca3d42", "616263", "",
       "98a70222f0b8121aa9d30f813d683f809e462b469c7ff87639499bb94e6dae4131f85042463c"
       "2a355a2003d062adf5aaa10b8c61e636062aaad11c2a26083406"},
      {CurveId::kEd448, true,
       "833fe62409237b9d62ec77587520911e9a759cec1d19755b7da901b96dca3d42ef7822e0d510"
       "4127dc05d6dbefde69e3ab2cec7c867c6e2c49",
       "616263", "",
       "822f6901f7480f3d5f562c592994d9693602875614483256505600bbc281ae381f54d6bce2ea"
       "911574932f52a4e6cadd78769375ec3ffd1b801a0d9b3f4030cd433964b6457ea39476511214"
       "f97469b57dd32dbc560a9a94d00bff07620464a3ad203df7dc7ce360c3cd3696d9d9fab90f00"},
      {CurveId::kEd448, true,
       "833fe62409237b9d62ec77587520911e9a759cec1d19755b7da901b96dca3d42ef7822e0d510"
       "4127dc05d6dbefde69e3ab2cec7c867c6e2c49",
       "616263", "666f6f",
       "c32299d46ec8ff02b54540982814dce9a05812f81962b649d528095916a2aa481065b1580423"
       "ef927ecf0af5888f90da0f6a9a85ad5dc3f280d91224ba9911a3653d00e484e2ce232521481c"
       "8658df304bb7745a73514cdb9bf3e15784ab71284f8d0704a608c54a6b62d97beb511d132100"},
  };
  for (const Signed& known : kVectors) CheckSigned(known);
  for (const TestVector& vector : ReadNistFile("asymmetric/Ed448/rfc8032.txt")) {
    // An entry without a context gets an empty one. For Ed448 that is the same algorithm, as it
    // always hashes the context's length in.
    CheckSigned({CurveId::kEd448, false, vector.Text("secret"), vector.Text("message"),
                 vector.Has("context") ? vector.Text("context") : "", vector.Text("signature")});
  }
}

TEST_CASE("EdDSA: wrong lengths") {
  // Large enough for the longest view below, a context of 256 bytes, one more than EdDSA allows.
  // The contents do not matter, since each call has to stop at a length.
  const std::vector<uint8_t> bytes(256);
  const auto some = [&](size_t count) { return ByteView(bytes).first(count); };
  ByteBuffer out;
  CHECK_EQ(Ed25519PublicKey(some(31), out), kEdDsaKeyLength);
  // The public key has its 57 bytes; the private key is one short.
  CHECK_EQ(Ed448Sign({}, {}, some(57), some(56), out), kEdDsaKeyLength);
  // The variant with a context insists on one that is not empty.
  CHECK_EQ(Ed25519ctxSign({}, {}, some(32), some(32), out), kEdDsaContextLength);
  CHECK_EQ(Ed448Sign({}, some(256), some(57), some(57), out), kEdDsaContextLength);
  // The true marks the input as a digest already, and such a digest has to have 64 bytes, not 32.
  CHECK_EQ(Ed25519phSign(some(32), true, {}, some(32), some(32), out), kEdDsaPrehashLength);
  // Verification has no status to return, so a wrong digest length simply counts as invalid.
  CHECK_FALSE(Ed448phVerify(some(63), true, {}, some(57), some(114)));
}

TEST_CASE("EdDSA: only Ed25519 takes a public key whose y is not reduced") {
  // With the neutral element (0, 1) as the key and as R, S = 0 fits every message.
  const auto padded = [](const std::string& hex, size_t size) {
    // Fills up with zero bytes at the end, the high end of a little-endian number. For example,
    // "01" with size 64 becomes R = (0, 1), encoded as 1 in 32 bytes, followed by S = 0.
    return FromHex(hex + std::string(2 * size - hex.size(), '0'));
  };
  // Read as little-endian without its top bit, the key is 2^255 - 18. That is p + 1 for p = 2^255
  // - 19, so y reduces to 1. The top bit, the sign of x, is set as well.
  CHECK(Ed25519Verify({}, FromHex("ee" + std::string(62, 'f')), padded("01", 64)));
  // The same neutral element in its reduced form is accepted for Ed448, so the refusal in the next
  // check is due to the encoding alone.
  CHECK(Ed448Verify({}, {}, padded("01", 57), padded("01", 114)));
  // 28 zero bytes and 28 bytes of FF make 2^448 - 2^224, which is again p + 1 and would reduce to
  // 1.
  CHECK_FALSE(Ed448Verify({}, {}, padded(std::string(56, '0') + std::string(56, 'f'), 57), padded("01", 114)));
}

TEST_CASE("X25519 and X448: the vectors of RFC 7748, and wrong lengths") {
  for (const auto& [folder, function] : {std::pair{"X25519", &X25519}, {"X448", &X448}}) {
    for (const TestVector& vector : ReadNistFile("asymmetric/" + std::string(folder) + "/rfc7748.txt")) {
      auto u = vector.Bytes("input_u");
      // The copy gives the output its size; the functions fill a buffer of fixed length.
      auto out = u;
      REQUIRE_OK(function(vector.Bytes("input_scalar"), u, out));
      CHECK_EQ(ToHex(out), vector.Text("output_u"));
      // Leaves 31 bytes for X25519 and 55 for X448, one too few in both cases.
      u.pop_back();
      CHECK_EQ(function(out, u, out), kWrongCurveInputLength);
    }
  }
  const struct {
    CurveId curve;
    const char *privateKey, *publicKey;
  } kPairs[] = {
      {CurveId::kX25519, "77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a",
       "8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a"},
      {CurveId::kX448,
       "9a8f4925d1519f5775cf46b04b5800d4ee9ee8bae8bc5565d498c28dd9c9baf574a941974489"
       "7391006382a6f127ab1d9ac2d8c0a598726b",
       "9b08f7cc31b7e3e67d22d5aea121074a273bd2b83de09c63faa73d2c22c5d9bbc836647241d9"
       "53d40c5b12da88120d53177f80e532c41fa0"},
  };
  for (const auto& pair : kPairs) {
    EcKeyParts key = EcKeyOfPrivate(pair.curve, FromHex(pair.privateKey));
    REQUIRE_OK(ComputeEcPublicKeySoft(key));
    CHECK_EQ(ToHex(key.publicKey), pair.publicKey);
    key.privateKey.DropLast();
    // A public key that is present is kept as it is, so it is removed to have it computed anew
    // from the shortened secret.
    key.publicKey.Clear();
    CHECK_EQ(ComputeEcPublicKeySoft(key), kInvalidEcKey);
  }
}

}  // namespace
}  // namespace tamble
