/*
 * Derives a key from a password by one of two schemes, which the digest name selects.
 * PasswordToKey sends a name containing "hmac" to PBKDF2 and any other to a chain of plain hashes,
 * then records the outcome in the holder. The chain borrows the holder's hash engine, so a hash
 * that was there before is not kept for the caller.
 */
#include "crypto/kdf/password_to_key.h"

#include "crypto/kdf/iterated_hash.h"
#include "crypto/kdf/pbkdf2.h"

namespace tamble {
namespace {

Status DeriveByPbkdf2(const PasswordToKeyParameters& parameters, ByteBufferBase& key) {
  const EngineId hmac = HmacIdFromName(parameters.digestName);
  if (hmac == EngineId::kNone) return kBadKdfParameter;
  TRY(key.Resize(parameters.keyLength));
  return Pbkdf2(hmac, AsBytes(parameters.password), parameters.salt, parameters.iterations, key.MutableView());
}

Status DeriveByHashChain(CryptoComponent& holder, const PasswordToKeyParameters& parameters, ByteBufferBase& key) {
  const auto& [name, password, salt, iterations, keyLength, passwordFirst] = parameters;
  if (ProcessSettings::UseFIPSCompliantAPI) return kRefusedInFipsMode;
  if (!EqualsIgnoreCase(name, "MD5") && !EqualsIgnoreCase(name, "SHA1") && !EqualsIgnoreCase(name, "MD2")) {
    return kBadKdfParameter;
  }
  TRY(holder.CreateHashByName(name));
  SecureByteBuffer message;
  SecureByteBuffer digest;
  // The digest is empty in the first round, so `passwordFirst` matters only from the second on. A
  // 24-byte key by MD5 takes 16 bytes from the first digest and 8 from the second.
  while (key.Length() < keyLength) {
    TRY(passwordFirst ? message.AssignAll({password, digest, salt}) : message.AssignAll({digest, password, salt}));
    TRY(IterateHash(*holder.Hash(), message, iterations, digest));
    TRY(key.Append(digest.View().first(std::min(digest.Length(), keyLength - key.Length()))));
  }
  return kOk;
}

}  // namespace

Status PasswordToKey(CryptoComponent& holder, const PasswordToKeyParameters& parameters, ByteBufferBase& key) {
  key.Clear();
  const bool namesHmac = FindTextIgnoreCase(parameters.digestName, "hmac") != kNotFound;
  const Status status = namesHmac ? DeriveByPbkdf2(parameters, key) : DeriveByHashChain(holder, parameters, key);
  // A failure halfway through may have left part of a key, which the caller must not see.
  if (status.Failed()) key.Clear();
  holder.SetErrorCode(status);
  return status;
}

}  // namespace tamble
