/*
 * Fills, copies and checks a connection's settings. Reset and CopyFrom treat TlsSettings as two
 * halves: the plain values of its TlsOptions base, assigned in one go, and the texts, walked
 * through one table of member pointers. The group and signature setters check every piece before
 * they store the text, so a refusal changes nothing. Cipher suites go another way:
 * SetEnabledCipherSuites stores them unchecked, and ValidateEnabledCipherSuites judges such a text
 * separately.
 */
#include "tls/tls_settings.h"

#include "tls/cipher_suite.h"
#include "tls/name_list.h"
#include "tls/signature_scheme.h"

namespace tamble {
namespace {

// Reset and CopyFrom reach the texts only through this table, so a ByteBuffer added to TlsSettings
// needs a row here, or it is neither reset nor copied. A row without a second value starts empty.
constexpr struct {
  ByteBuffer TlsSettings::*member;
  std::string_view initial;
} kTexts[] = {
    {&TlsSettings::enabledCipherSuites, "*"},
    {&TlsSettings::tls12SupportedGroups, kDefaultTls12SupportedGroups},
    {&TlsSettings::tls12SignatureAlgorithms, kDefaultTls12SignatureAlgorithms},
    {&TlsSettings::tls13SupportedGroups, kDefaultTls13SupportedGroups},
    {&TlsSettings::tls13KeyShareGroups, kDefaultTls13KeyShareGroups},
    {&TlsSettings::tls13SignatureAlgorithms, kDefaultTls13SignatureAlgorithms},
    {&TlsSettings::caCerts},
    {&TlsSettings::caCertFilePaths},
    {&TlsSettings::serverCaCerts},
    {&TlsSettings::excludedCaCerts, kDefaultExcludedCaCerts},
    {&TlsSettings::keyLogFile},
    {&TlsSettings::serverName},
    {&TlsSettings::alpnText},
    {&TlsSettings::acceptedServerCertificate},
};

// Trimming serves only the test for blankness: " a" is stored with its space.
Status StoreList(std::string_view text, ByteBuffer& setting) {
  return setting.AssignString(Trimmed(text).empty() ? std::string_view() : text);
}

Status ValidateNameList(std::string_view text, std::string_view permittedNames, ByteBuffer& setting) {
  for (const std::string_view name : NameList(text, ',')) {
    if (!Contains(permittedNames, name)) return kFailed;
  }
  return StoreList(text, setting);
}

}  // namespace

// A text that cannot be assigned ends the loop, with the plain values and earlier texts already
// replaced.
Status TlsSettings::Reset() {
  static_cast<TlsOptions&>(*this) = {};
  for (const auto& text : kTexts) TRY((this->*text.member).AssignString(text.initial));
  return kOk;
}

Status TlsSettings::CopyFrom(const TlsSettings& other) {
  static_cast<TlsOptions&>(*this) = other;
  for (const auto& text : kTexts) TRY((this->*text.member).Assign(other.*text.member));
  return kOk;
}

Status TlsSettings::SetEnabledCipherSuites(std::string_view text) {
  TRY(enabledCipherSuites.AssignString(text.empty() ? "*" : text));
  enabledCipherSuites.ToUpper();
  return kOk;
}

Status ValidateGroupList(std::string_view text, bool tls13, ByteBuffer& setting) {
  return ValidateNameList(text, tls13 ? kDefaultTls13SupportedGroups : kDefaultTls12SupportedGroups, setting);
}

Status ValidateSignatureSchemeList(std::string_view text, ByteBuffer& setting) {
  return ValidateNameList(text, kDefaultTls13SignatureAlgorithms, setting);
}

Status ValidateTls12SignatureAlgorithms(std::string_view text, ByteBuffer& setting, ByteBuffer& errorText) {
  errorText.Clear();
  for (const std::string_view piece : NameList(text, ',')) {
    if (IsTls12SignatureAlgorithmName(piece)) continue;
    TRY(errorText.AssignAll({"Invalid TLS12SignatureAlgorithms value '", piece, "'."}));
    return kTlsInvalidSetting;
  }
  return StoreList(text, setting);
}

bool IsKnownCipherSuiteName(std::string_view name) { return FindCipherSuiteByName(name) != nullptr; }

// Names are separated by ';' here, not by ','. Only a text that is exactly "*" skips the lookup.
Status ValidateEnabledCipherSuites(bool (&isKnown)(std::string_view), std::string_view text, ByteBuffer& errorText) {
  if (text == "*") return kOk;
  for (const std::string_view name : NameList(text, ';')) {
    if (isKnown(name)) continue;
    TRY(errorText.AssignAll({"Invalid SSLEnabledCipherSuites Value: ", name, '.'}));
    return kTlsInvalidSetting;
  }
  return kOk;
}

Status CheckSslProtocolsForInternalEngine(uint32_t internalFlags, bool sslEnabled, uint32_t protocolMask,
                                          Component& component) {
  const bool ssl3 = (protocolMask & kSsl30Bits) != 0;
  const bool ssl2 = (protocolMask & kSsl20Bits) != 0;
  if (internalFlags == 0 || !sslEnabled || (!ssl3 && !ssl2)) return kOk;
  if (ssl3 && ssl2) return component.SetError(kTlsUnsupported, "Unsupported SSL protocols enabled: SSL 3.0, SSL 2.0");
  return component.SetError(kTlsUnsupported, {"Unsupported SSL protocol enabled: ", ssl3 ? "SSL 3.0" : "SSL 2.0"});
}

bool IsHostNameForSni(std::string_view host) {
  bool hasLetter = false;
  for (const char c : host) {
    if (!IsHexDigit(c) && c != '.' && c != ':') return true;
    hasLetter |= IsAsciiLetter(c);
  }
  // Deliberately, an IPv6 address with a dotted tail counts as a name.
  return Contains(host, ':') ? Contains(host, '.') : hasLetter;
}

}  // namespace tamble
