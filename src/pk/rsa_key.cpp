/*
 * Checks the arguments of the RSA operations and hands them to the PKCS #1 v1.5, PSS and OAEP
 * functions, which read the numbers and the block length back from the key. A key comes in through
 * SetKeyParts, or GenerateKey makes one when none is loaded. Either way it ends up in the same
 * parts, and a modulus that is not empty is what counts as loaded.
 */
#include "pk/rsa_key.h"

#include "pk/number_bytes.h"
#include "pk/rsa_generation.h"
#include "pk/rsa_oaep.h"
#include "pk/rsa_pkcs1.h"
#include "pk/rsa_pss.h"

namespace tamble {
namespace {

// An empty number is missing rather than zero, while 00 00 is present and zero.
bool IsPresentButZero(ByteView number) { return !number.empty() && SignificantBytes(number).empty(); }

Status CheckLoadable(const RsaKeyParts& parts) {
  if (parts.n.IsEmpty()) return kRsaModulusMissing;
  if (IsPresentButZero(parts.n)) return kRsaModulusZero;
  // One of the two is enough: a key with e alone can encrypt and verify, one with d alone can
  // decrypt and sign.
  if (parts.e.IsEmpty() && parts.d.IsEmpty()) return kRsaExponentMissing;
  if (IsPresentButZero(parts.e)) return kRsaPublicExponentZero;
  if (IsPresentButZero(parts.d)) return kRsaPrivateExponentZero;
  return CheckNumberLengths({parts.e, parts.n, parts.p, parts.q, parts.dP, parts.dQ, parts.qInv, parts.d});
}

}  // namespace

Status RsaKey::SetKeyParts(const RsaKeyParts& source) {
  // `source` must not be this key's own Parts(), since they are emptied here before they are read.
  ClearKey();
  TRY(CheckLoadable(source));
  RsaKeyParts loaded;
  TRY(loaded.Assign(source));
  // Works on the copy, because a failure can come after some of the parts are already filled.
  TRY(DeriveMissingCrtParts(loaded));
  parts = std::move(loaded);
  keySize = static_cast<int32_t>(ModulusBits());
  return kOk;
}

Status RsaKey::GenerateKey(bool includePrivate, RsaKeyParts& out) {
  // When the export below fails, a key made here stays loaded, and the next call exports that one.
  if (!IsLoaded()) TRY(GenerateRsaParts(keySize, Random(), parts));
  return out.Assign(parts, includePrivate);
}

size_t RsaKey::ModulusBits() const { return SignificantBits(parts.n); }

// The prefix is looked up first, so an unknown hash name is reported even if the hash is empty
// too. For PSS it stays empty and unused.
Status RsaKey::SignHash(ByteView hash, const RsaSignatureScheme& scheme, ByteBuffer& out) {
  ByteView prefix;
  if (!scheme.usePss) TRY(Pkcs1DigestInfoPrefix(scheme.hashName, prefix));
  if (hash.empty()) return kRsaNoHash;
  return scheme.usePss ? RsaPssSign(*this, hash, scheme, out) : RsaPkcs1Sign(*this, hash, prefix, out);
}

Status RsaKey::VerifyHash(ByteView hash, ByteView signature, const RsaSignatureScheme& scheme, bool& valid) const {
  valid = false;
  ByteView prefix;
  if (!scheme.usePss) TRY(Pkcs1DigestInfoPrefix(scheme.hashName, prefix));
  if (hash.empty()) return kRsaNoHash;
  if (signature.empty()) return kRsaNoSignature;
  if (!scheme.usePss) return RsaPkcs1Verify(*this, hash, prefix, signature, scheme.checkDigestInfo, valid);
  // A wrong PSS signature leaves here as a status, with `valid` still false.
  TRY(RsaPssVerify(*this, hash, scheme, signature));
  valid = true;
  return kOk;
}

Status RsaKey::Encrypt(ByteView data, const RsaEncryptionScheme& scheme, ByteBuffer& out) {
  if (data.empty()) return kRsaNoData;
  if (!IsLoaded()) return kRsaNoPublicKey;
  return scheme.useOaep ? RsaOaepEncrypt(*this, data, scheme, out) : RsaPkcs1Encrypt(*this, data, out);
}

Status RsaKey::Decrypt(ByteView data, const RsaEncryptionScheme& scheme, ByteBuffer& out) const {
  if (data.empty()) return kRsaNoData;
  if (!IsLoaded()) return kRsaNoPublicKey;
  // Shorter input passes, because it is read as a number. With a 2048-bit key the limit is 256
  // bytes.
  if (data.size() > BlockLength()) return kRsaBadBlock;
  return scheme.useOaep ? RsaOaepDecrypt(*this, data, scheme, out)
                        : RsaPkcs1Decrypt(*this, data, scheme.expectedLength, out);
}

}  // namespace tamble
