#include "pk/platform/platform_keys.h"

#include "pk/platform/cng_dsa_key.h"
#include "pk/platform/cng_ec_key.h"
#include "pk/platform/cng_rsa_key.h"

namespace tamble {
namespace {

template <class Engine>
Status Make(std::unique_ptr<AlgorithmEngine>& engine) {
  engine = MakeUnique<Engine>();
  return engine ? kOk : kOutOfMemory;
}

template <class Engine>
Status Open(const CertificateKeyRequest& request, std::unique_ptr<AlgorithmEngine>& engine) {
  TRY(Make<Engine>(engine));
  return static_cast<Engine&>(*engine).OpenCertificateKey(request);
}

}  // namespace

Status MakeCngRsaKey(std::unique_ptr<AlgorithmEngine>& engine) { return Make<CngRsaKey>(engine); }
Status MakeCngDsaKey(std::unique_ptr<AlgorithmEngine>& engine) { return Make<CngDsaKey>(engine); }
Status MakeCngEcKey(std::unique_ptr<AlgorithmEngine>& engine) { return Make<CngEcKey>(engine); }

Status OpenCngRsaKey(const CertificateKeyRequest& request, std::unique_ptr<AlgorithmEngine>& engine) {
  return Open<CngRsaKey>(request, engine);
}

Status OpenCngEcKey(const CertificateKeyRequest& request, std::unique_ptr<AlgorithmEngine>& engine) {
  return Open<CngEcKey>(request, engine);
}

Status CngGenerateEcKey(CurveId curveId, EcKeyParts& parts) { return CngEcKey(curveId).GenerateKeyPair(true, parts); }

}  // namespace tamble
