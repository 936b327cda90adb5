#pragma once

// What the portable code asks of Windows' public-key engines. The host build's stand-in behaves like a system without
// them.

#include <memory>
#include <string_view>

#include "crypto/algorithm_engine.h"
#include "pk/big_int.h"
#include "pk/ec/ec_key_parts.h"

namespace tamble {

Status MakeCngRsaKey(std::unique_ptr<AlgorithmEngine>& engine);
Status MakeCngDsaKey(std::unique_ptr<AlgorithmEngine>& engine);
Status MakeCngEcKey(std::unique_ptr<AlgorithmEngine>& engine);

/// Where the private key of a system certificate is, and how to unlock it.
struct CertificateKeyRequest {
  /// A PCCERT_CONTEXT, which must outlive the engine.
  const void* context = nullptr;
  /// For a smart card; may be empty.
  std::string_view pin;
  /// For CryptAcquireCertificatePrivateKey.
  uint32_t acquireFlags = 0;
};

Status OpenCngRsaKey(const CertificateKeyRequest& request, std::unique_ptr<AlgorithmEngine>& engine);
Status OpenCngEcKey(const CertificateKeyRequest& request, std::unique_ptr<AlgorithmEngine>& engine);

/// The platform serves P-256, P-384 and P-521.
constexpr bool IsPlatformCurve(CurveId id) { return id >= CurveId::kSecp256r1 && id <= CurveId::kSecp521r1; }

Status CngGenerateEcKey(CurveId curveId, EcKeyParts& parts);

/// The defaults give the shared secret itself, big-endian.
struct CngDhOptions {
  const BigInt* ownPublicValue = nullptr;
  /// 2 when there is none.
  const BigInt* generator = nullptr;
  const wchar_t* kdfName = L"TRUNCATE";
  /// Only a derivation that names a hash takes `prepend` and `append`.
  std::string_view hashName;
  ByteView prepend;
  ByteView append;
};

Status CngDhGenerateKeyPair(const BigInt& generator, const BigInt& prime, BigInt& publicValue, BigInt& privateValue);
/// Replaces the contents of `out`. kNoPlatformKey for a number that is longer than the prime.
Status CngDhAgree(const BigInt& peerValue, const BigInt& privateValue, const BigInt& prime, ByteBuffer& out,
                  const CngDhOptions& options = {});

}  // namespace tamble
