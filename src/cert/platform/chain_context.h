#pragma once

#include "cert/platform/cert_handles.h"
#include "cert/platform/platform_chain.h"

namespace tamble {

using ChainContextHandle = CryptoHandle<PCCERT_CHAIN_CONTEXT, Crypt32Api::CertFreeCertificateChain>;

/// For the present time and the key purpose (an identifier such as oid::kServerAuth), or any usage without one, with
/// the context's own store as one more source. After a failure the thread's last error says why.
ChainContextHandle BuildChainContext(PCCERT_CONTEXT context, std::string_view purpose = {});

/// Lists every simple chain. With `checkSignatures` each ends before the first issuer whose signature is wrong.
Status ListChainContext(PCCERT_CHAIN_CONTEXT context, bool checkSignatures, PlatformChain& chain);

}  // namespace tamble
