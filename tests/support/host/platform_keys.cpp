// A system without public-key providers.

#include "pk/platform/platform_keys.h"

#include "crypto/crypto_status.h"

namespace tamble {

// The codes differ by algorithm: RSA and EC calls answer kFailed, DSA and Diffie-Hellman calls
// kPlatformUnavailable. A caller that compares codes can tell them apart, so keep each as it is.
Status MakeCngRsaKey(std::unique_ptr<AlgorithmEngine>&) { return kFailed; }
Status MakeCngDsaKey(std::unique_ptr<AlgorithmEngine>&) { return kPlatformUnavailable; }
Status MakeCngEcKey(std::unique_ptr<AlgorithmEngine>&) { return kFailed; }

Status OpenCngRsaKey(const CertificateKeyRequest&, std::unique_ptr<AlgorithmEngine>&) { return kFailed; }
Status OpenCngEcKey(const CertificateKeyRequest&, std::unique_ptr<AlgorithmEngine>&) { return kFailed; }

Status CngGenerateEcKey(CurveId, EcKeyParts&) { return kFailed; }

// Neither Diffie-Hellman function writes to its outputs, so callers must check the status before
// using them.
Status CngDhGenerateKeyPair(const BigInt&, const BigInt&, BigInt&, BigInt&) { return kPlatformUnavailable; }

Status CngDhAgree(const BigInt&, const BigInt&, const BigInt&, ByteBuffer&, const CngDhOptions&) {
  return kPlatformUnavailable;
}

}  // namespace tamble
