// Whether the peer's certificate is to be trusted, and which chain goes with our own.

#include "cert/keys/pem.h"
#include "tls/tls_engine.h"

namespace tamble {
namespace {

constexpr Status kCertificateNotAccepted{280};

Status JoinAsPem(const PackedStringList& certificates, ByteBuffer& pem) {
  for (const std::string_view der : certificates) {
    if (!pem.IsEmpty()) TRY(pem.AppendString("\r\n"));
    TRY(PemEncode(pem, kCertificateLabel, AsBytes(der)));
  }
  return kOk;
}

}  // namespace

bool TlsEngine::VerifyPeerCertificate(Certificate& peer, const PackedStringList& received,
                                      uint32_t /*revocationFlags*/) {
  ByteBuffer chainPem;
  if (JoinAsPem(received, chainPem).Failed()) return false;

  // Not built yet: the checks of validity, chain, revocation, host name and signature algorithm. Nothing is trusted.
  constexpr uint32_t kUntrustedRoot = 0x800B0109;
  return ReportPeerCertificate(chainPem, peer, kUntrustedRoot,
                               "A certification chain processed correctly but terminated in a root certificate not "
                               "trusted by the trust provider.");
}

bool TlsEngine::ReportPeerCertificate(ByteView encoded, Certificate& peer, uint32_t code, std::string_view text) {
  const std::string_view whose = IsClient() ? "Server" : "Client";
  ByteBuffer verdict;
  if (ByteBuffer complaint; code != 0) {
    if (verdict.Format("[%X] ", code).Failed() || complaint.Format("%4x ", code).Failed()) return false;
    Log({"Error verifying ", whose, " certificate: ", complaint, text});
    ReportError(kCertificateNotAccepted, {"Error verifying ", whose, " certificate: ", complaint, text}).Ignore();
  }
  if (verdict.AppendString(text).Failed()) return false;

  bool accept = code == 0;
  owner->OnPeerCertificate(encoded, peer, code, verdict.Text(), accept);
  if (accept) return true;

  Log({whose, " certificate verification failed. Aborting connection..."});
  SendFatalAlert(Alert::kCertificateUnknown, {whose, " certificate verification failed. Connection aborted."},
                 kCertificateNotAccepted)
      .Ignore();
  return false;
}

Status TlsEngine::BuildLocalChain(PackedStringList& chain) {
  // Not built yet: the issuers, from Certificate::GetChain.
  NotifyOwner(kTlsNoLocalChain, "Could not get certificate chain for our certificate");
  return chain.AppendBytes(localCertificate.GetEncoded());
}

}  // namespace tamble
