/*
 * Maps the status codes of the chain policy to fixed English sentences. PolicyStatusText looks the
 * status up in one constant table and falls back to a general phrase, so a code without a row
 * still yields text to show.
 */
#include "cert/verify/verify_status.h"

#include "framework/table_lookup.h"

namespace tamble {
namespace {

struct PolicyText {
  Status status;
  std::string_view text;
};

// Each code occurs in one row, so the order of the rows does not matter. PolicyStatus turns the
// unsigned code into a signed one, 0x800B0102 into -2146762494, and a new row needs the same
// conversion to be found.
constexpr PolicyText kPolicyTexts[] = {
    {kCertificateExpired, "A required certificate is not within its validity period."},
    {PolicyStatus(0x800B0102), "The validity periods of the certification chain do not nest correctly."},
    // The misspelling is deliberate.
    {PolicyStatus(0x800B0103),
     "A certificate that can only be used as an end-entity is being used as a CA or visa versa."},
    {PolicyStatus(0x800B0106), "A certificate is being used for a non permitted purpose."},
    {kUntrustedRoot,
     "A certification chain processed correctly but terminated in a root certificate not trusted by the trust "
     "provider."},
    {kIncompleteChain, "A chain of certificates was not correctly created."},
    {PolicyStatus(0x800B010C), "A certificate in the chain has been explicitly revoked by its issuer."},
    {PolicyStatus(0x800B010D),
     "The root certificate is a testing certificate and policy settings disallow test certificates."},
    {kRevocationNotChecked, "The revocation process could not continue. The certificates could not be checked."},
    {kHostNameMismatch, "The certificate's CN name does not match the passed value."},
    {PolicyStatus(0x800B0110), "The certificate is not valid for the requested usage."},
    {kBadBasicConstraints, "The certificate's basic constraints are invalid or missing."},
    {PolicyStatus(0x80092010), "The certificate or signature has been revoked."},
    {PolicyStatus(0x80092013),
     "Since the revocation server was offline, the called function was not able to complete the revocation check."},
    {PolicyStatus(0x80096004), "The signature of the certificate cannot be verified."},
};

}  // namespace

std::string_view PolicyStatusText(Status status) {
  // The rows and the fallback are views of string literals, so the result stays valid for the
  // whole run and callers need not copy it. A missing row comes back as null and has to be tested
  // before its text is read.
  const PolicyText* row = FindRow(kPolicyTexts, &PolicyText::status, status);
  return row != nullptr ? std::string_view(row->text) : "(unknown status code)";
}

}  // namespace tamble
