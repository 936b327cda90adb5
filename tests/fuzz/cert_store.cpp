// Any bytes through format detection. The encrypted seeds have the password "secret" and a single iteration.

#include "cert/store/cert_store.h"

#include "cert/keys/pem_body.h"
#include "cert/keys/pkcs8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tamble;
  const ByteView input(data, size);
  ByteBuffer text;
  CertStore store;
  if (store.Load(input, {.password = "secret", .log = &text, .errorText = &text}).Ok()) {
    store.SelectBySubject("CN=ec").Ignore();
    if (const KeyStore* key = store.CurrentKey()) key->EncodePrivateKey(text, false).Ignore();
  }

  // Mutated Base64 seldom stays DER, so the key readers also get the bytes as they are.
  KeyStore key;
  ReadPrivateKeyInfo(key, input).Ignore();
  PemDecodeBlock(AsText(input), "PRIVATE KEY", text, "secret").Ignore();
  return 0;
}
