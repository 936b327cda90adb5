#include "cert/ssh/ssh_fields.h"
#include "cert/ssh/ssh_keys.h"
#include "framework/base64.h"
#include "framework/tokenizer.h"

namespace tamble {
namespace {

Status ReadBlob(ByteView blob, KeyStore& key) {
  ByteReader in(blob);
  TRY(ReadSshKeyType(in, key));
  return ReadSshPublicFields(in, key);
}

Status ReadLine(std::string_view line, KeyStore& key) {
  Tokenizer words(line, " ");
  words.Next();           // The blob names its type again.
  SecureByteBuffer blob;  // The loader tries any text here, also that of a damaged private key.
  TRY(blob.AssignString(words.Next().value_or("")));
  TRY(Base64DecodeInPlace(blob));
  return ReadBlob(blob, key);
}

}  // namespace

Status ReadSshPublicKey(ByteView bytes, KeyStore& key) {
  ByteView typeName;
  const bool isBlob = ByteReader(bytes).ReadVector32(typeName).Ok();
  return AsKeyFileStatus(isBlob ? ReadBlob(bytes, key) : ReadLine(AsText(bytes), key));
}

}  // namespace tamble
