// Any bytes through format detection. The encrypted seeds have the password "secret" and the lowest costs.

#include "cert/store/cert_store.h"

#include "cert/keys/pem.h"
#include "cert/keys/pem_body.h"
#include "cert/keys/pkcs8.h"
#include "cert/ssh/ssh_keys.h"
#include "framework/byte_reader.h"

namespace {

using namespace std::string_view_literals;

// The readers' own ceilings hold a run to seconds, still too long for a fuzzer, so the costs are read here as the
// readers read them, after any armour.
constexpr int64_t kMostArgon2Cost = 64;
constexpr uint32_t kMostBcryptRounds = 2;

/// The rounds of an "openssh-key-v1" body, or 0 without bcrypt.
uint32_t BcryptRounds(tamble::ByteView body) {
  constexpr std::string_view kMagic = "openssh-key-v1\0"sv;
  tamble::ByteReader in(body);
  tamble::ByteView cipher;
  tamble::ByteView kdf;
  tamble::ByteView options;
  tamble::ByteView salt;
  uint32_t rounds = 0;
  if (!tamble::AsText(body).starts_with(kMagic) || in.Skip(kMagic.size()).Failed()) return 0;
  if (in.ReadVector32(cipher).Failed() || in.ReadVector32(kdf).Failed() || in.ReadVector32(options).Failed()) return 0;
  if (!tamble::EqualsIgnoreCase(tamble::AsText(kdf), "bcrypt")) return 0;
  tamble::ByteReader fields(options);
  return fields.ReadVector32(salt).Ok() && fields.ReadUInt32(rounds).Ok() ? rounds : 0;
}

bool AsksForMuchWork(tamble::ByteView input) {
  const std::string_view text = tamble::AsText(input);
  for (size_t at = 0; (at = text.find("Argon2-", at)) != text.npos; ++at) {
    const tamble::SplitText header = tamble::SplitAtChar(text.substr(at), ':');
    if (!header.before.starts_with("Argon2-Salt") &&
        tamble::ParseInt(tamble::Trimmed(header.after)) > kMostArgon2Cost) {
      return true;
    }
  }
  if (BcryptRounds(input) > kMostBcryptRounds) return true;
  tamble::PemBlockList blocks;
  tamble::ByteBuffer error;
  if (tamble::PemDecode(text, blocks, error).Failed()) return false;
  for (const tamble::PemBlock& block : blocks) {
    if (BcryptRounds(block.body) > kMostBcryptRounds) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tamble;
  const ByteView input(data, size);
  if (AsksForMuchWork(input)) return 0;
  ByteBuffer text;
  CertStore store;
  if (store.Load(input, {.password = "secret", .log = &text, .errorText = &text}).Ok()) {
    store.SelectBySubject("CN=ec").Ignore();
    if (const KeyStore* key = store.CurrentKey()) key->EncodePrivateKey(text, false).Ignore();
  }

  // Mutated Base64 seldom stays well-formed, so the key readers also get the bytes as they are.
  KeyStore key;
  ReadPrivateKeyInfo(key, input).Ignore();
  PemDecodeBlock(AsText(input), "PRIVATE KEY", text, "secret").Ignore();
  key = {};
  ReadOpenSshPrivateKey(key, input, "secret").Ignore();
  key = {};
  ReadSshComPrivateKey(key, input, "secret").Ignore();
  return 0;
}
