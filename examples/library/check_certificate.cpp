// Prints the chain of a certificate file, and succeeds only if the certificate is trusted and names the host.

#include "cert/certificate.h"
#include "example.h"

using namespace tamble;

namespace {

Status Check(Certificate& certificate, std::string_view file, std::string_view authorityFile, std::string_view host) {
  TRY(certificate.SetStore(AsBytes(file), PasswordFromEnvironment(), "*", StoreType::kAuto));
  X509CertificateList chain;
  uint32_t faults = 0;
  TRY(certificate.GetChain(chain, faults, 0, {.trusted = authorityFile}));
  for (const X509Certificate& link : chain) PrintLine({link.tbs.subject.Text()});
  if (faults != 0) return certificate.SetError(kFailed, "The chain is not trusted.");
  if (!chain[0].MatchesHost(host)) return certificate.SetError(kFailed, "The certificate is for another host.");
  return kOk;
}

}  // namespace

int main(int count, char** arguments) {
  if (count != 4) return Usage("example_check_certificate FILE AUTHORITY_FILE HOST");
  const Library library;
  Certificate certificate;
  return Report(Check(certificate, arguments[1], arguments[2], arguments[3]), certificate);
}
