/*
 * Turns a password into the key and IV of a key file by a PBKDF2-like loop around a Blowfish-based
 * hash. The password is hashed once with SHA-512, DeriveBlock computes two 32-byte blocks from
 * that digest and the salt, and their bytes are dealt out alternately to the key and then the IV.
 */
#include "crypto/kdf/bcrypt_pbkdf.h"

#include "crypto/cipher/blowfish.h"
#include "crypto/crypto_component.h"

namespace tamble {
namespace {

constexpr size_t kKeyLength = 32;
constexpr size_t kIvLength = 16;
constexpr size_t kBlockCount = 2;

using Block = std::array<uint8_t, 32>;

void BcryptPbkdfHash(ByteView passwordDigest, ByteView saltDigest, Block& out) {
  constexpr int kRepetitions = 64;
  constexpr std::string_view kPlaintext = "OxychromaticBlowfishSwatDynamite";

  Wiped<Blowfish> blowfish(passwordDigest, saltDigest);
  for (int i = 0; i < kRepetitions; ++i) {
    // The key schedule is run again and again, by turns with salt and password, which is what
    // makes each hash slow.
    blowfish.Expand(saltDigest);
    blowfish.Expand(passwordDigest);
  }
  std::copy(kPlaintext.begin(), kPlaintext.end(), out.begin());
  for (size_t start = 0; start < out.size(); start += Blowfish::BlockLength()) {
    for (int i = 0; i < kRepetitions; ++i) blowfish.EncryptBlock(&out[start]);
  }
  // The result is defined with the low byte of each four-byte word first.
  for (size_t start = 0; start < out.size(); start += 4) ReverseBytes({&out[start], 4});
}

// A block of PBKDF2, with the bcrypt hash in place of the HMAC.
Status DeriveBlock(ByteView passwordDigest, ByteView salt, int32_t rounds, uint32_t number, Block& sum) {
  // XORs its rounds into `sum`, which must therefore come in as zeros. The first round hashes the
  // salt and block number, each later one the previous round's output.
  std::array<uint8_t, 4> numberBytes;
  StoreBE(number, numberBytes);
  SecureByteBuffer message;
  TRY(message.AssignAll({salt, numberBytes}));
  for (int32_t round = 0; round < rounds; ++round) {
    Wiped<Block> hashed;
    TRY(HashOneShot(EngineId::kSha512, message, message));
    BcryptPbkdfHash(passwordDigest, message, hashed);
    XorBytes(sum, hashed);
    TRY(message.Assign(hashed));
  }
  return kOk;
}

}  // namespace

Status OpenSshBcryptKdf(std::string_view password, std::string_view kdfName, ByteView salt, int32_t rounds,
                        ByteBufferBase& key, ByteBufferBase& iv) {
  if (!EqualsIgnoreCase(kdfName, "bcrypt")) return kOk;
  if (ProcessSettings::UseFIPSCompliantAPI) return kRefusedInFipsMode;
  if (rounds < 1) return kBadKdfParameter;

  SecureByteBuffer passwordDigest;
  TRY(HashOneShot(EngineId::kSha512, AsBytes(password), passwordDigest));
  Wiped<std::array<Block, kBlockCount>> blocks;
  for (uint32_t i = 0; i < kBlockCount; ++i) TRY(DeriveBlock(passwordDigest, salt, rounds, i + 1, blocks[i]));

  // The blocks are interleaved, so that no part of the result can be had for less work.
  Wiped<std::array<uint8_t, kKeyLength + kIvLength>> derived;
  // Byte 0 comes from block 0, byte 1 from block 1, byte 2 from block 0 again, and byte 47 is byte
  // 23 of block 1. The last eight bytes of each block go unused.
  for (size_t i = 0; i < derived.size(); ++i) derived[i] = blocks[i % kBlockCount][i / kBlockCount];
  TRY(key.Assign(ByteView(derived).first(kKeyLength)));
  return iv.Assign(ByteView(derived).last(kIvLength));
}

}  // namespace tamble
