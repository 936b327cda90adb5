/*
 * Authenticated ciphers are checked against published vectors and against their own output, on
 * each provider that can run the case. A Sealed holds one complete example; CheckSealed runs it in
 * both directions, and Open tries to decrypt an input that may have been tampered with. Engines
 * live in a CryptoComponent and need RekeyCipher with a nonce before each further message.
 * Ciphertext and tag travel as one run of bytes with the tag last, and output is appended to the
 * caller's buffer, except that a failed decryption leaves it empty.
 */
#include "crypto/cipher/poly1305.h"
#include "support/vectors.h"
#include "unit/crypto/cipher_fixture.h"

namespace tamble {
namespace {

using enum EngineId;

// One message with its key, nonce and additional data. The tag length is not stored but follows
// from the sizes.
struct Sealed {
  EngineId id;
  Bytes key;
  Bytes nonce;
  Bytes aad;
  Bytes plaintext;
  Bytes ciphertextAndTag;

  // Needs ciphertextAndTag to be filled in. With 36 bytes of plaintext and 48 of ciphertext and
  // tag, the tag length is 12.
  MessageParameters Message() const {
    return {nonce, static_cast<int32_t>(ciphertextAndTag.size() - plaintext.size()), aad};
  }

  // Wine's GCM takes no 24-byte key.
  std::vector<Provider> Providers() const {
    // The platform is tried for GCM with a 12-byte nonce alone. Everything else runs on the own
    // engine.
    return id == kAesGcm && nonce.size() == 12 && key.size() != 24 ? TestedProviders() : std::vector{Provider::kOwn};
  }
};

// One engine for each direction takes the message whole and then, after Rekey, in two calls.
void CheckSealed(const Sealed& sealed, Provider provider) {
  // Serves to set the engines up. Rekey replaces it before any data is processed.
  const Bytes firstNonce(12);
  const size_t half = sealed.plaintext.size() / 2;
  CryptoComponent sender;
  CryptoComponent receiver;
  REQUIRE_OK(sender.CreateCipher(sealed.id, {sealed.key, firstNonce, kEncrypt}, provider));
  REQUIRE_OK(receiver.CreateCipher(sealed.id, {sealed.key, firstNonce, kDecrypt}, provider));
  // A cut at 0 makes the first call empty and gives the second the whole message. OCB takes
  // nothing but whole blocks before the final call, so for 36 bytes its cut is 16 where the others
  // use 18.
  for (const size_t cut : {size_t{0}, sealed.id == kAesOcb ? half / 16 * 16 : half}) {
    ByteBuffer sent;
    REQUIRE_OK(sender.RekeyCipher(sealed.Message()));
    REQUIRE_OK(sender.Cipher()->EncryptFinalWithTag(ByteView(sealed.plaintext).first(cut), sent, false));
    REQUIRE_OK(sender.Cipher()->EncryptFinalWithTag(ByteView(sealed.plaintext).subspan(cut), sent));
    CHECK_EQ(ToHex(sent), ToHex(sealed.ciphertextAndTag));

    ByteBuffer received;
    REQUIRE_OK(receiver.RekeyCipher(sealed.Message()));
    // Ciphertext is as long as plaintext, so the same cut fits both, and the whole tag stays in
    // the final call.
    REQUIRE_OK(receiver.Cipher()->DecryptFinalWithTag(sent.View().first(cut), received, false));
    REQUIRE_OK(receiver.Cipher()->DecryptFinalWithTag(sent.DataAt(cut), received));
    CHECK_EQ(ToHex(received), ToHex(sealed.plaintext));
  }
}

// Returns the first error, whether from the setup, the new nonce or the data. The tag length still
// comes from `sealed`, so a shortened input does not change what is expected.
Status Open(const Sealed& sealed, Provider provider, ByteView input, ByteBuffer& output) {
  CryptoComponent receiver;
  TRY(receiver.CreateCipher(sealed.id, {sealed.key, sealed.nonce, kDecrypt}, provider));
  TRY(receiver.RekeyCipher(sealed.Message()));
  return receiver.Cipher()->DecryptFinalWithTag(input, output);
}

TEST_CASE("aead: Wycheproof's GCM and ChaCha20-Poly1305") {
  for (const auto& [id, file] :
       {std::pair{kAesGcm, "aes_gcm_test.json"}, std::pair{kChaCha20Poly1305, "chacha20_poly1305_test.json"}}) {
    for (const TestVector& vector : ReadWycheproof(file)) {
      INFO(vector.Label());
      const Sealed sealed{id,
                          vector.Bytes("key"),
                          vector.Bytes("iv"),
                          vector.Bytes("aad"),
                          vector.Bytes("msg"),
                          FromHex(vector.Text("ct") + vector.Text("tag"))};
      for (const Provider provider : sealed.Providers()) {
        ByteBuffer output;
        if (vector.IsValid()) {
          CheckSealed(sealed, provider);
        } else if (vector.HasFlag("ModifiedTag")) {
          CHECK_EQ(Open(sealed, provider, sealed.ciphertextAndTag, output), kTagMismatch);
        } else if (id == kAesGcm) {
          // The GCM vectors that are invalid for another reason than their tag must fail for their
          // nonce.
          CHECK_EQ(Open(sealed, provider, sealed.ciphertextAndTag, output), kBadIvLength);
        } else {
          // An 8-byte nonce is accepted here; that case then fails for having no tag.
          CHECK_EQ(Open(sealed, provider, sealed.ciphertextAndTag, output),
                   sealed.nonce.size() == 8 ? kMissingTag : kBadNonceLength);
        }
        // A refused message must leave nothing. For a valid vector the buffer was not used.
        CHECK(output.IsEmpty());
      }
    }
  }
}

TEST_CASE("aead: OCB with the vectors of RFC 7253, and with longer nonces and messages") {
  for (const std::string file : {"rfc7253", "openssl", "test-vector-1-nonce104", "test-vector-1-nonce120"}) {
    for (const TestVector& vector : ReadNistFile("ciphers/AES/OCB3/" + file + ".txt")) {
      INFO(vector.Label());
      // CheckSealed sets its engines up with a 12-byte nonce, so a longer one also shows that
      // Rekey accepts a change of length.
      CheckSealed({kAesOcb, vector.Bytes("Key"), vector.Bytes("Nonce"), vector.Bytes("AAD"), vector.Bytes("Plaintext"),
                   vector.Bytes("Ciphertext")},
                  Provider::kOwn);
    }
  }
}

TEST_CASE("aead: a flipped bit or a short input fails, and leaves no output at all") {
  for (const EngineId id : {kAesGcm, kAesOcb, kChaCha20Poly1305}) {
    // With the empty plaintext the output is nothing but the tag.
    for (const ByteView plaintext : {kMessage, ByteView()}) {
      Sealed sealed{id, KeyOf(32), IvOf(12), {}, {plaintext.begin(), plaintext.end()}};
      for (const Provider provider : sealed.Providers()) {
        INFO(CipherNameFromId(id), ", provider ", static_cast<int>(provider));
        // Straight after Init, and with a tag length of 0, GCM and OCB have 12-byte tags.
        CryptoComponent sender;
        ByteBuffer sent;
        REQUIRE_OK(sender.CreateCipher(id, {sealed.key, sealed.nonce}, provider));
        REQUIRE_OK(sender.Cipher()->EncryptFinalWithTag(plaintext, sent));
        CHECK_EQ(sent.Length(), plaintext.size() + (id == kChaCha20Poly1305 ? 16 : 12));
        // The engine's own output becomes the reference, and from it Message() derives a tag of 12
        // or 16 bytes.
        sealed.ciphertextAndTag.assign(sent.begin(), sent.end());
        CheckSealed(sealed, provider);
        CHECK_EQ(sender.Cipher()->EncryptFinalWithTag(plaintext, sent), kBadIvLength);  // The nonce is used up.
        // Output is appended, so the first message has to go before the second is compared.
        sent.Clear();
        REQUIRE_OK(sender.RekeyCipher({.iv = sealed.nonce}));
        REQUIRE_OK(sender.Cipher()->EncryptFinalWithTag(plaintext, sent));
        CHECK_EQ(ToHex(sent), ToHex(sealed.ciphertextAndTag));

        for (size_t i = 0; i < sent.Length(); ++i) {
          Bytes flipped = sealed.ciphertextAndTag;
          // Another bit in each byte: byte 9 has bit 1 flipped. Both ciphertext and tag are
          // covered.
          flipped[i] ^= 1 << i % 8;
          // The second input is cut to `i` bytes, so all lengths from 0 to one less than the full
          // one are tried, among them those shorter than a tag.
          for (const ByteView input : {ByteView(flipped), sent.View().first(i)}) {
            // Starts with old content to show that a failure clears the buffer and does not merely
            // add nothing.
            ByteBuffer output = BufferOf("from an earlier call");
            CHECK_EQ(Open(sealed, provider, input, output), kTagMismatch);
            CHECK(output.IsEmpty());
          }
        }
      }
    }
  }
}

TEST_CASE("aead: misuse is refused") {
  const Bytes key = KeyOf(32);
  const Bytes nonce = IvOf(12);
  CryptoComponent holder;
  ByteBuffer output;
  for (const Provider provider : TestedProviders()) {
    REQUIRE_OK(holder.CreateCipher(kAesGcm, {key, nonce, kDecrypt}, provider));
    CHECK_EQ(holder.Cipher()->Decrypt(kMessage, output), kTagMismatch);
    for (const int32_t tagLength : {-1, 11, 17}) {
      // Returns the engine to a working state first, so that the error after it is due to the new
      // tag length. The lengths 11 and 17 lie just outside the range of 12 to 16.
      REQUIRE_OK(holder.RekeyCipher({nonce, 16}));
      CHECK_EQ(holder.RekeyCipher({nonce, tagLength}), kBadTagLength);
      // After a refused Rekey the engine must not go on with the earlier nonce. It repeats the
      // error.
      CHECK_EQ(holder.Cipher()->DecryptFinalWithTag(kMessage, output), kBadTagLength);
    }
  }

  REQUIRE_OK(holder.CreateCipher(kAesOcb, {key, nonce}));
  // The 36 bytes are two blocks and four bytes, which a call that is not the last cannot take.
  CHECK_EQ(holder.Cipher()->EncryptFinalWithTag(kMessage, output, false), kPartialBlock);
  CHECK_EQ(holder.RekeyCipher({nonce, 17}), kBadTagLength);

  REQUIRE_OK(holder.CreateCipher(kChaCha20Poly1305, {key, nonce, kDecrypt}));
  CHECK_EQ(holder.Cipher()->Decrypt(kMessage, output), kMissingTag);
  CHECK(output.IsEmpty());
}

TEST_CASE("aead: Poly1305 reduces fully, and a raw tag covers the bytes as they are") {
  Poly1305 authenticator;
  for (const TestVector& vector : ReadNistFile("poly1305/rfc7539.txt")) {
    // One object serves all vectors, so Start has to clear what the last one left.
    authenticator.Start(vector.Bytes("KEY"));
    authenticator.Update(vector.Bytes("MSG"));
    CHECK_EQ(ToHex(authenticator.Finish()), ToHex(vector.Bytes("TAG")));
  }

  const Bytes key = KeyOf(32);
  const Bytes nonce = IvOf(8);
  CryptoComponent holder;
  ByteBuffer oneTimeKey;
  // Sealing appends to this, so the buffer ends up as additional data, ciphertext and tag: 3 + 36
  // + 16 = 55 bytes.
  ByteBuffer sent = BufferOf("aad");
  REQUIRE_OK(holder.CreateCipher(kChaCha20, {key, nonce}));
  // Encrypting zeros gives the key stream itself. Its first 32 bytes are the one-time Poly1305 key
  // for this nonce.
  REQUIRE_OK(holder.Cipher()->Encrypt(Bytes(32), oneTimeKey));
  REQUIRE_OK(holder.CreateCipher(kChaCha20Poly1305, {key, nonce}));
  REQUIRE_OK(holder.RekeyCipher({.iv = nonce, .tagLength = 16, .aad = AsBytes("aad"), .rawPoly1305 = true}));
  REQUIRE_OK(holder.Cipher()->EncryptFinalWithTag(kMessage, sent));
  authenticator.Start(oneTimeKey);
  // Covers the first 39 bytes as they stand. The usual construction would pad both parts to 16
  // bytes and add their lengths.
  authenticator.Update(sent.View().first(sent.Length() - 16));
  CHECK_EQ(ToHex(sent.View().last(16)), ToHex(authenticator.Finish()));
}

}  // namespace
}  // namespace tamble
