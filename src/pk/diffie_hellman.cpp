/*
 * Both halves of a key agreement are one modular exponentiation. Each function first bounds the
 * sizes, then lets ProcessSettings::UseFIPSCompliantAPI choose between BigInt::ModPow and the
 * platform.
 */
#include "pk/diffie_hellman.h"

#include "pk/number_bytes.h"
#include "pk/platform/platform_keys.h"

namespace tamble {
namespace {

// The work grows with both lengths, so the longer of the two has to stay within the limit.
Status CheckSizes(const BigInt& prime, const BigInt& privateValue) {
  return std::max(prime.BitLength(), privateValue.BitLength()) <= kMaxModulusBits ? kOk : kBadKeySize;
}

}  // namespace

Status DhComputePublicValue(const BigInt& generator, const BigInt& prime, BigInt& publicValue, BigInt& privateValue) {
  TRY(CheckSizes(prime, privateValue));
  if (ProcessSettings::UseFIPSCompliantAPI) return CngDhGenerateKeyPair(generator, prime, publicValue, privateValue);
  return generator.ModPow(privateValue, prime, publicValue);
}

Status DhComputeSharedSecret(const BigInt& peerValue, const BigInt& privateValue, const BigInt& prime, BigInt& secret) {
  TRY(CheckSizes(prime, privateValue));
  if (!ProcessSettings::UseFIPSCompliantAPI) return peerValue.ModPow(privateValue, prime, secret);
  // The platform yields bytes, which become a number again, so leading zeros of the secret are not
  // kept.
  SecureByteBuffer bytes;
  TRY(CngDhAgree(peerValue, privateValue, prime, bytes));
  return secret.SetBytes(bytes);
}

}  // namespace tamble
