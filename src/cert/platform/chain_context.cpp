#include "cert/platform/chain_context.h"

#include "cert/verify/chain_builder.h"

namespace tamble {

ChainContextHandle BuildChainContext(PCCERT_CONTEXT context, std::string_view purpose) {
  CERT_CHAIN_PARA parameters{};
  parameters.cbSize = sizeof parameters;
  ByteBuffer identifier;  // NUL-terminated
  LPSTR identifiers[] = {nullptr};
  if (!purpose.empty()) {
    if (identifier.AssignString(purpose).Failed()) return ChainContextHandle(nullptr);
    identifiers[0] = const_cast<LPSTR>(identifier.CString());
    parameters.RequestedUsage = {USAGE_MATCH_TYPE_AND, {1, identifiers}};
  }
  PCCERT_CHAIN_CONTEXT chain = nullptr;
  const bool built = Crypt32Api::CertGetCertificateChain(nullptr, context, nullptr, context->hCertStore, &parameters, 0,
                                                         nullptr, &chain);
  return ChainContextHandle(built ? chain : nullptr);
}

Status ListChainContext(PCCERT_CHAIN_CONTEXT context, bool checkSignatures, PlatformChain& chain) {
  chain = {.errorStatus = context->TrustStatus.dwErrorStatus, .infoStatus = context->TrustStatus.dwInfoStatus};
  for (const CERT_SIMPLE_CHAIN* simple : std::span(context->rgpChain, context->cChain)) {
    chain.errorStatus |= simple->TrustStatus.dwErrorStatus;
    chain.infoStatus |= simple->TrustStatus.dwInfoStatus;
    ByteView previous;
    for (const CERT_CHAIN_ELEMENT* element : std::span(simple->rgpElement, simple->cElement)) {
      const ByteView der = EncodingOf(element->pCertContext);
      if (checkSignatures && !previous.empty() && VerifyCertificateDer(previous, der).Failed()) break;
      TRY(chain.certificates.AppendBytes(der));
      previous = der;
    }
  }
  return kOk;
}

Status BuildPlatformChain(Component& owner, ByteView der, const PlatformCertificate* known, PlatformChain& chain) {
  const CertContextHandle context(
      known != nullptr ? Crypt32Api::CertDuplicateCertificateContext(static_cast<PCCERT_CONTEXT>(known->Context()))
                       : Crypt32Api::CertCreateCertificateContext(kCertEncoding, der.data(), der.size()));
  const ChainContextHandle built = context ? BuildChainContext(context.Get()) : ChainContextHandle();
  if (!built) {
    owner.SetErrorTextFromLastError("Cannot get certificate chain");
    owner.SetErrorCode(kCertificateRefused);
    return kCertificateRefused;
  }
  const bool badSignature = (built.Get()->TrustStatus.dwErrorStatus & CERT_TRUST_IS_NOT_SIGNATURE_VALID) != 0;
  return ListChainContext(built.Get(), badSignature, chain);
}

}  // namespace tamble
