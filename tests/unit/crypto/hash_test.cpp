/*
 * Checks the hashes and HMACs against published vectors and fixed digests, on each provider that
 * offers them. Most tests create an engine through CryptoComponent, feed it with Update, whose
 * last argument marks the end of the message, and then read Digest or Mac. Others drive Shake256,
 * HashContext and InternalHmac directly. Where no literal is given, the one-shot HashOf supplies
 * the value to compare with. Several tests reuse one engine on purpose, to show that nothing of an
 * earlier message or key remains.
 */
#include "crypto/constant_time.h"
#include "crypto/crypto_component.h"
#include "crypto/hash/hash_context.h"
#include "crypto/hash/internal_hmac.h"
#include "crypto/hash/kerberos_crc32.h"
#include "crypto/provider_policy.h"
#include "support/crypto.h"
#include "support/vectors.h"

namespace tamble {
namespace {

using enum EngineId;

// Hashes that the platform lacks run on the own engine alone.
std::vector<Provider> ProvidersOf(HashId hash) {
  return IsPlatformHash(hash) ? TestedProviders() : std::vector{Provider::kOwn};
}

// The files spell the empty message as one zero byte.
std::vector<uint8_t> MessageOf(const TestVector& vector) {
  return vector.Number("Len") == 0 ? std::vector<uint8_t>() : vector.Bytes("Msg");
}

// Pieces of 1, 4, 13, 40, 121, ... bytes meet the block edges at ever different places.
template <class Engine>
void FeedInPieces(Engine& engine, ByteView message) {
  // A message of 20 bytes goes in as 1, 4, 13 and a final 2. The strict comparison keeps the last
  // piece from being empty, except for an empty message, which skips the loop and is just one
  // final Update.
  for (size_t piece = 1; piece < message.size(); piece = 3 * piece + 1) {
    REQUIRE_OK(engine.Update(message.first(piece), false));
    message = message.subspan(piece);
  }
  REQUIRE_OK(engine.Update(message, true));
}

std::string HashOf(EngineId id, std::string_view message) {
  ByteBuffer digest;
  REQUIRE_OK(HashOneShot(id, AsBytes(message), digest));
  return ToHex(digest);
}

TEST_CASE("hash: the published vectors hold, whole and in pieces, on every provider") {
  // The names are spelled in different ways so that the lookup by name is tested along with the
  // digests.
  const std::pair<const char*, const char*> kFiles[] = {
      {"sha1", "SHA1/SHA1ShortMsg.rsp"},
      {"SHA-224", "SHA2/SHA224ShortMsg.rsp"},
      {"Sha256", "SHA2/SHA256ShortMsg.rsp"},
      {"SHA-256", "SHA2/SHA256LongMsg.rsp"},
      {"SHA384", "SHA2/SHA384ShortMsg.rsp"},
      {"SHA512", "SHA2/SHA512ShortMsg.rsp"},
      {"SHA512/224", "SHA2/SHA512_224ShortMsg.rsp"},
      {"SHA-512/256", "SHA2/SHA512_256ShortMsg.rsp"},
      {"SHA3_224", "SHA3/SHA3_224ShortMsg.rsp"},
      {"SHA3-256", "SHA3/SHA3_256ShortMsg.rsp"},
      {"SHA-3-384", "SHA3/SHA3_384ShortMsg.rsp"},
      {"SHA3-512", "SHA3/SHA3_512ShortMsg.rsp"},
      {"SHAKE128", "SHAKE/SHAKE128ShortMsg.rsp"},
      {"SHAKE256", "SHAKE/SHAKE256ShortMsg.rsp"},
      {"MD5", "MD5/rfc-1321.txt"},
      {"MD160", "ripemd160/ripevectors.txt"},
  };
  for (const auto& [name, file] : kFiles) {
    const EngineId id = HashIdFromName(name);
    const auto vectors = ReadNistFile(std::string("hashes/") + file);
    for (const Provider provider : ProvidersOf(InternalHashIdFromEngineId(id))) {
      CryptoComponent holder;
      REQUIRE_OK(holder.CreateHashByName(name, provider));
      HashEngine& hash = *holder.Hash();
      // No digest exists before a message has been finished.
      CHECK_EQ(hash.DigestLength(), 0);
      for (const TestVector& vector : vectors) {
        INFO(vector.Label());
        const auto message = MessageOf(vector);
        const std::string& expected = vector.Text(vector.Has("MD") ? "MD" : "Output");  // SHAKE's is only the start.
        REQUIRE_OK(holder.ResetEngine());
        REQUIRE_OK(hash.Update(message, true));
        // The comparison below covers only as many digits as the file gives, so the full length
        // needs a check of its own.
        CHECK_EQ(hash.DigestLength(), AlgorithmDigestLength(id));
        CHECK_EQ(ToHex(hash.Digest()).substr(0, expected.size()), expected);
        // The engine has just finished this message. It starts over here and must reach the same
        // digest from pieces.
        REQUIRE_OK(holder.ResetEngine());
        FeedInPieces(hash, message);
        CHECK_EQ(ToHex(hash.Digest()).substr(0, expected.size()), expected);
      }
    }
  }
}

TEST_CASE("hash: the algorithms without a vector file") {
  std::string digits;
  // Gives 80 digits, more than one 64-byte block.
  for (int i = 0; i < 8; ++i) digits += "1234567890";
  CHECK_EQ(HashOf(kMd2, "abc"), "da853b0d3f88d99b30283a69e6ded6bb");
  CHECK_EQ(HashOf(kMd2, digits), "d5976f79d83d3a0dc9806c3c66f3efd8");
  CHECK_EQ(HashOf(kMd4, "abc"), "a448017aaf21d8525fc10ae87aa6729d");
  CHECK_EQ(HashOf(kMd4, digits), "e33b4ddc9c38f2199c3e7b164fcc0536");
  // The combined hash is the 16 bytes of MD5 followed by the 20 of SHA-1.
  CHECK_EQ(HashOf(kMd5Sha1, digits), HashOf(kMd5, digits) + HashOf(kSha1, digits));
  // Keccak differs from SHA-3 only in its padding, so even the empty message has another digest.
  CHECK_EQ(HashOf(kKeccak224, ""), "f71837502ba8e10837bdd8d365adb85591895602fc552b48b7390abd");
  CHECK_EQ(HashOf(kKeccak256, ""), "c5d2460186f7233c927e7db2dcc703c0e500b653ca82273b7bfad8045d85a470");
  CHECK_EQ(HashOf(kKeccak384, ""),
           "2c23146a63a29acf99e73b88f8c24eaa7dc60aa771780ccc006afbfa8fe2479b2dd2b21362337441ac12b515911957ff");
  CHECK_EQ(HashOf(kKeccak512, ""),
           "0eab42de4c3ceb9235fc91acffe746b29c29a8c366b7c60e4e67c466f36a4304"
           "c00fa9caf9d87976ba469bcbe06713b435f091ef2769fb160cdab33d3670680e");

  ByteBuffer crc = BufferOf("123456789");
  // Input and output are the same buffer, so the function must finish reading before it
  // overwrites. This CRC leaves out the usual inversions at start and end, so the result is not
  // the familiar cbf43926, and its low byte comes first.
  REQUIRE_OK(KerberosCrc32(crc, crc));
  CHECK_EQ(ToHex(crc), "882dfd2d");
}

TEST_CASE("hash: SHAKE256 squeezes any length, also beyond its rate") {
  Shake256 shake;
  for (const TestVector& vector : ReadNistFile("hashes/SHAKE/SHAKE256VariableOut.rsp")) {
    // The file counts the output in bits. SHAKE256 yields 136 bytes per permutation, so a longer
    // output makes Final permute again between blocks.
    std::vector<uint8_t> out(vector.Number("Outputlen") / 8);
    // One object serves all vectors, and it has already been squeezed after the first.
    shake.Reset();
    shake.Absorb(vector.Bytes("Msg"));
    shake.Final(out);
    CHECK_EQ(ToHex(out), vector.Text("Output"));
  }
}

TEST_CASE("hash: a clone carries on alone, and Reset drops a started message") {
  for (const Provider provider : TestedProviders()) {
    CryptoComponent holder;
    REQUIRE_OK(holder.CreateHash(kSha384, provider));
    REQUIRE_OK(holder.Hash()->Update(AsBytes("ab"), false));
    // The clone holds "ab". The original is then reset and finished before the clone goes on, so
    // any shared state would spoil one of the two digests.
    const auto clone = holder.Hash()->Clone();
    REQUIRE_OK(holder.ResetEngine());
    REQUIRE_OK(holder.Hash()->Update({}, true));
    REQUIRE_OK(clone->Update(AsBytes("c"), true));
    CHECK_EQ(ToHex(holder.Hash()->Digest()), HashOf(kSha384, ""));
    CHECK_EQ(ToHex(clone->Digest()), HashOf(kSha384, "abc"));
  }
}

TEST_CASE("hash: a context keeps its selection until a known one replaces it") {
  HashContext context;
  // The context accepts fewer spellings than HashIdFromName: this one fails here, while
  // "sha-3-256" works below. A failed selection leaves the context on SHA-1, as the digest further
  // down shows.
  CHECK_EQ(context.SelectAlgorithmByName("SHA3-256"), kUnknownAlgorithm);
  CHECK_EQ(context.SelectAlgorithmByName(""), kUnknownAlgorithm);
  REQUIRE_OK(context.Update(AsBytes("abc")));
  REQUIRE_OK(context.Final());
  // A second Final without new input must leave the output as it is.
  REQUIRE_OK(context.Final());
  CHECK_EQ(ToHex(context.Output()), HashOf(kSha1, "abc"));

  ByteBuffer digest;
  REQUIRE_OK(context.SelectAlgorithmByName("sha-3-256"));
  // The padding switch turns the selected SHA3-256 into Keccak-256.
  context.SetKeccakPadding(true);
  REQUIRE_OK(context.Digest({}, digest));
  CHECK_EQ(ToHex(digest), HashOf(kKeccak256, ""));

  // Selecting by number reports nothing, so an unknown number only shows up in Update and Final.
  // InternalHmac behaves alike: Init succeeds and Update fails.
  context.SelectAlgorithm(HashId{18});
  CHECK_EQ(context.Update(digest), kUnknownAlgorithm);
  CHECK_EQ(context.Final(), kUnknownAlgorithm);
  InternalHmac hmac;
  REQUIRE_OK(hmac.Init(HashId{18}, digest));
  CHECK_EQ(hmac.Update({}, true), kUnknownAlgorithm);
}

TEST_CASE("hmac: the RFC vectors hold, for one message after another") {
  const std::pair<const char*, const char*> kFiles[] = {
      {"HMAC-MD5", "rfc-2202-md5"},
      {"hmac-sha1", "rfc-2202-sha1"},
      {"HMACSHA224", "rfc-4231-sha224"},
      {"hmac-sha256", "rfc-4231-sha256"},
      {"HMACSHA384", "rfc-4231-sha384"},
      {"HMACSHA512", "rfc-4231-sha512"},
      {"HMAC-RIPEMD160", "rfc-2286-ripemd160"},
  };
  for (const auto& [name, file] : kFiles) {
    for (const Provider provider : ProvidersOf(InternalHashIdFromHmacId(HmacIdFromName(name)))) {
      CryptoComponent holder;
      for (const TestVector& vector : ReadNistFile(std::string("HMAC/") + file + ".txt")) {
        INFO(vector.Label());
        const auto message = vector.Bytes("Msg");
        REQUIRE_OK(holder.CreateHmacByName(name, vector.Bytes("Key"), provider));
        MacEngine& hmac = *holder.Hmac();
        // The reset must drop these bytes but keep the key, or the MAC of the real message would
        // be wrong.
        REQUIRE_OK(hmac.Update(AsBytes("abandoned"), false));
        REQUIRE_OK(holder.ResetEngine());
        REQUIRE_OK(hmac.Update(message, true));
        CHECK_EQ(ToHex(hmac.Mac()), vector.Text("MD"));
        // No reset here: after a finished MAC, the next Update starts a new message by itself.
        FeedInPieces(hmac, message);
        CHECK_EQ(ToHex(hmac.Mac()), vector.Text("MD"));
      }
    }
  }
}

// Each hash with its own block: the keys are shorter than every block, longer than some and longer than all. The MACs
// come from Python's hmac over hashlib, MD4's from openssl, and MD2's from RFC 1319 under Python's hmac.
TEST_CASE("hmac: the hashes that take other blocks than 64 bytes") {
  struct Case {
    HashId hash;
    size_t keyLength;
    const char* mac;
  };
  // HMAC hashes a key that is longer than the block and pads a shorter one with zeros. The key of
  // 100 bytes is padded for SHA-512/256, with its block of 128, but hashed for SHA3-512, with its
  // block of 72. A wrong block size changes the MAC in either case.
  const Case cases[] = {
      {HashId::kMd2, 20, "c69d024dd8fb06c6e1e390e78fec34e0"},
      {HashId::kMd2, 100, "c0057083e263e21befe0e705a17ceedc"},
      {HashId::kMd2, 200, "2ae96327e1a248a25ad13285037216cd"},
      {HashId::kMd4, 20, "600c31db6879b0be63eefd777cc7c919"},
      {HashId::kMd4, 100, "7a987c2869f42cb712e73ed78ca864f0"},
      {HashId::kMd4, 200, "3c21dbee969fd858fcbee8a85834c1dd"},
      {HashId::kSha512_224, 20, "25ebd0d7cb38268bf05aa635f90019eb2f1dc22f0da440cc4c2d691b"},
      {HashId::kSha512_224, 100, "31d7b811bd467ecfa81cc6c2bf3547369024dbe6edf8062cc1dcde8e"},
      {HashId::kSha512_224, 200, "596c5e91e01a2642d87a2ec60e954a531269262941b6c296d4f96bf6"},
      {HashId::kSha512_256, 20, "1653bd0375609f95d48d1e2687153833601c3cc90649eefc946e5f824197e241"},
      {HashId::kSha512_256, 100, "44bffa7025802f62ec60a08f40bd7d165a2b4cab1e8cee6a634bcc93e166fc04"},
      {HashId::kSha512_256, 200, "57e402645878ec34e0a66c0b0482fdbecf52b7be491d5c88b0436cef25e51d38"},
      {HashId::kSha3_224, 20, "468a35adcbaec3a6270a4e87143391a346a118e1e1b8c9a6566aee03"},
      {HashId::kSha3_224, 100, "76354207e2466cd09b4a461f8d043fd74695f1acf78bc8bbff71a9bf"},
      {HashId::kSha3_224, 200, "658eb48f305cd66fd81442e15796ce852994a2a2a84dc03928376989"},
      {HashId::kSha3_256, 20, "ce3a0a09efb0bb81fa9271bef0f259a523e2dfe469b1a33b8268cf7d673fb46a"},
      {HashId::kSha3_256, 100, "35b0494e2a1e8b93a00369c11c6c9ca0b56472dd66146777309cbec75a95b154"},
      {HashId::kSha3_256, 200, "1090e1ea1f4d25ece8d19f0149348b304ed8f75f38caf52cf8b4653a7704f230"},
      {HashId::kSha3_384, 20,
       "83b25af10898969c57311324491c5533811cc0843555a687a141a8e6f6deb5eebeb346894730a8a81c69aa9cb0566793"},
      {HashId::kSha3_384, 100,
       "01e59e05da2d42f38ad77d17671e5d6b17d90d0c8bc5dc687d5fe5148dbb55bb9d792e7d1a69f199652fadaa1d9dfd7a"},
      {HashId::kSha3_384, 200,
       "ae86007b7bbf0c8db57c80d260955a15f1f34b67c5271549ce6d14712b84b361781bdbeed4325b70e1d8f27845ccd149"},
      {HashId::kSha3_512, 20,
       "bd73a931095cc5d69b509cc1bedb3280bbfd10c262900f80b5341763dd7ed498dcfe1f14f07ce05d9a5c7eb763c347bd2339b8d43e21ff5"
       "9f030d3e4114cfb07"},
      {HashId::kSha3_512, 100,
       "ffa42de5dbd7c3d55f486d52a6243de71559350b92356486ad1755a41651238910bc3e7b16fee32899b3ae2ec55c0d8e5b48903e526bfed"
       "1662babb7510a3c26"},
      {HashId::kSha3_512, 200,
       "c5a6a0399fea60358b0cdd4c3b849e85dde3aa5a2cd0c99ba0002507a0828ddbce38c9e170b3cf16d472d4c692bcb5f9357c2df87c47a52"
       "552287d0ec9a02304"},
  };
  for (const Case& row : cases) {
    INFO(static_cast<int>(row.hash), " ", row.keyLength);
    std::vector<uint8_t> key(row.keyLength);
    // The key bytes count up from 0, and the longest key ends at 199, so no value repeats.
    for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint8_t>(i);
    InternalHmac hmac;
    REQUIRE_OK(hmac.Init(row.hash, key));
    REQUIRE_OK(hmac.Update(AsBytes("Sample message for keylen<blocklen"), true));
    CHECK_EQ(ToHex(hmac.Mac()), row.mac);
  }
  // Init accepts these hashes although no HMAC is defined over them here. The refusal comes with
  // the first Update.
  for (const HashId undefined : {HashId::kMd5Sha1, HashId::kShake128, HashId::kShake256}) {
    InternalHmac hmac;
    REQUIRE_OK(hmac.Init(undefined, AsBytes("key")));
    CHECK_EQ(hmac.Update({}, true), kUnknownAlgorithm);
  }
}

TEST_CASE("hmac: a reused engine forgets its key when given none") {
  for (const Provider provider : TestedProviders()) {
    CryptoComponent holder;
    REQUIRE_OK(holder.CreateHmac(kHmacSha1, AsBytes("key"), provider));
    // An empty key is a valid key and must replace the earlier one. The expected value is the
    // HMAC-SHA1 of an empty message under an empty key, which a leftover "key" would change.
    REQUIRE_OK(holder.CreateHmac(kHmacSha1, {}, provider));
    REQUIRE_OK(holder.Hmac()->Update({}, true));
    CHECK_EQ(ToHex(holder.Hmac()->Mac()), "fbdb1d1b18aa6c08324b7d64b71fb76370690e1d");
  }
}

TEST_CASE("hmac: Wycheproof") {
  for (const auto& [id, file] :
       {std::pair{kHmacSha1, "hmac_sha1_test.json"}, std::pair{kHmacSha256, "hmac_sha256_test.json"},
        std::pair{kHmacSha384, "hmac_sha384_test.json"}}) {
    for (const TestVector& vector : ReadWycheproof(file)) {
      INFO(vector.Label());
      for (const Provider provider : TestedProviders()) {
        CryptoComponent holder;
        REQUIRE_OK(holder.CreateHmac(id, vector.Bytes("key"), provider));
        REQUIRE_OK(holder.Hmac()->Update(vector.Bytes("msg"), true));
        // Tag sizes are in bits and may be shorter than the MAC: a tag of 128 bits is compared
        // with the first 16 of the 20 bytes of HMAC-SHA1.
        const ByteView mac = holder.Hmac()->Mac().first(vector.Number("tagSize") / 8);
        // Works both ways: a valid vector must match, and an invalid one must not.
        CHECK_EQ(ConstantTimeEquals(mac, vector.Bytes("tag")), vector.IsValid());
      }
    }
  }
}

}  // namespace
}  // namespace tamble
