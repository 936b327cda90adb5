// Any bytes through format detection. The encrypted seeds have the password "secret" and the lowest costs.

#include "cert/store/cert_store.h"

#include "cert/keys/pem_body.h"
#include "cert/keys/pkcs8.h"
#include "cert/ssh/ssh_keys.h"

namespace {

/// A key file may ask for any amount of work, which would only show here as a time-out.
bool AsksForMuchWork(std::string_view text) {
  for (size_t at = 0; (at = text.find("Argon2-", at)) != text.npos; ++at) {
    const tamble::SplitText header = tamble::SplitAtChar(text.substr(at), ':');
    if (!header.before.starts_with("Argon2-Salt") && tamble::ParseInt(tamble::Trimmed(header.after)) > 64) return true;
  }
  return tamble::Contains(text, "bcrypt");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tamble;
  const ByteView input(data, size);
  if (AsksForMuchWork(AsText(input))) return 0;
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
  for (const auto read : {ReadOpenSshPrivateKey, ReadSshComPrivateKey}) {
    key = {};
    read(key, input, "secret").Ignore();
  }
  return 0;
}
