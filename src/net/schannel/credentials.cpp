#include "net/schannel/credentials.h"

#include "net/schannel/algorithms.h"

namespace tamble {
namespace {

constexpr uint32_t kSsl20ToTls13Bits = kSsl20Bits | kSsl30Bits | kTls10Bits | kTls11Bits | kTls12Bits | kTls13Bits;

/// Everything that goes into credentials, as one string. The certificate counts by its bytes, since another one may
/// come to have its address.
Status Describe(const SslProviderSettings& settings, PCCERT_CONTEXT certificate, ByteBuffer& out) {
  TRY(out.AssignAll({settings.SSLProvider, '\0', settings.SSLEnabledCipherSuites, '\0', settings.SSLEnabledProtocols,
                     ' ', settings.SSLCipherStrength, ' ', int{settings.UseDefaultCredentials}}));
  return certificate != nullptr ? out.Append({certificate->pbCertEncoded, certificate->cbCertEncoded}) : kOk;
}

/// Either kind of credentials record, with what the two have in common. We check the server's certificate ourselves.
template <class Record>
Record NewRecord(DWORD version, const SslProviderSettings& settings, PCCERT_CONTEXT& certificate) {
  Record record{.dwVersion = version};
  record.dwFlags = SCH_CRED_MANUAL_CRED_VALIDATION |
                   (settings.UseDefaultCredentials ? SCH_CRED_USE_DEFAULT_CREDS : SCH_CRED_NO_DEFAULT_CREDS);
  if (certificate != nullptr) {
    record.cCreds = 1;
    record.paCred = &certificate;
  }
  return record;
}

}  // namespace

bool SchannelCredentials::Matches(const SslProviderSettings& settings, PCCERT_CONTEXT certificate) const {
  ByteBuffer wanted;
  return held && Describe(settings, certificate, wanted).Ok() && wanted.Equals(acquiredFor.View());
}

SECURITY_STATUS SchannelCredentials::Acquire(const SslProviderSettings& settings, PCCERT_CONTEXT certificate) {
  Free();
  if (Describe(settings, certificate, acquiredFor).Failed()) return SEC_E_INSUFFICIENT_MEMORY;
  protocolMask = settings.SSLEnabledProtocols;
  hasCertificate = certificate != nullptr;

  // Only the newer record can ask for TLS 1.3, and only the older one takes algorithms and a strength.
  if (IsVersionEnabled(protocolMask, kTls13)) {
    TLS_PARAMETERS parameters{.grbitDisabledProtocols = ~protocolMask & kSsl20ToTls13Bits};
    auto record = NewRecord<SCH_CREDENTIALS>(SCH_CREDENTIALS_VERSION, settings, certificate);
    record.cTlsParameters = 1;
    record.pTlsParameters = &parameters;
    return AcquireWith(settings, &record);
  }

  Vector<ALG_ID> algorithms;
  if (ParseSchannelAlgorithms(settings.SSLEnabledCipherSuites.Text(), algorithms).Failed())
    return SEC_E_INSUFFICIENT_MEMORY;
  auto record = NewRecord<SCHANNEL_CRED>(SCHANNEL_CRED_VERSION, settings, certificate);
  record.cSupportedAlgs = algorithms.Count();
  record.palgSupportedAlgs = algorithms.begin();
  record.grbitEnabledProtocols = protocolMask;
  record.dwMinimumCipherStrength = static_cast<DWORD>(settings.SSLCipherStrength);
  return AcquireWith(settings, &record);
}

SECURITY_STATUS SchannelCredentials::AcquireWith(const SslProviderSettings& settings, void* record) {
  auto* package = const_cast<char*>(settings.SSLProvider.CString());
  const SECURITY_STATUS result = SecurityApi::AcquireCredentialsHandleA(nullptr, package, SECPKG_CRED_OUTBOUND, nullptr,
                                                                        record, nullptr, nullptr, &handle, nullptr);
  held = result == SEC_E_OK;
  return result;
}

void SchannelCredentials::Free() {
  if (std::exchange(held, false)) SecurityApi::FreeCredentialsHandle(&handle);
  handle = {};
}

}  // namespace tamble
