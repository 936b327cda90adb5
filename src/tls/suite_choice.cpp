#include "tls/suite_choice.h"

#include "tls/named_group.h"
#include "tls/protocol_version.h"

namespace tamble {
namespace {

bool CanAuthenticate(const CipherSuite& suite, const SuiteConditions& conditions) {
  if (suite.IsAnonymous()) return conditions.allowAnonymous;
  const CertificateKey& key = conditions.key;
  // Deliberately, no suite with a certificate goes back to SSL 3.0. A key that cannot sign fits no suite, and would
  // only fail once the hello is answered.
  if (!key.hasPrivateKey || conditions.version < suite.minVersion) return false;
  if (suite.IsTls13()) return true;
  // A PSS key signs only where a signature names its scheme, and takes no pre-master secret (RFC 8446, 4.2.3).
  if (suite.IsRsaAuthenticated()) {
    const bool fits = suite.IsRsaKeyTransport() ? TakesKeyTransport(key) : !key.pssOnly || conditions.version >= kTls12;
    return key.type == KeyType::kRsa && fits;
  }
  if (suite.IsDssAuthenticated()) return key.type == KeyType::kDsa;
  if (suite.IsStaticEcdh()) {
    const auto& groups = conditions.commonGroups;
    return key.type == KeyType::kEc && std::find(groups.begin(), groups.end(), key.group) != groups.end();
  }
  return key.type == KeyType::kEc || key.type == KeyType::kEdDsa;
}

bool IsUsable(const CipherSuite& suite, const SuiteConditions& conditions) {
  const auto& groups = conditions.commonGroups;
  const bool hasCurve =
      std::any_of(groups.begin(), groups.end(), [](uint16_t group) { return FindNamedGroup(group)->IsElliptic(); });
  if (suite.IsStaticDh() || (suite.IsEcdhe() && !hasCurve) || (suite.IsExport() && !conditions.allowExport)) {
    return false;
  }
  return suite.FitsVersion(conditions.version) && IsCipherSuiteEnabled(suite, conditions.enabledText) &&
         CanAuthenticate(suite, conditions);
}

}  // namespace

const CipherSuite* ChooseServerSuite(const CodeList& offered, const SuiteConditions& conditions) {
  for (const uint16_t code : offered) {
    const CipherSuite* suite = FindCipherSuiteByCode(code);
    if (suite != nullptr && IsUsable(*suite, conditions)) return suite;
  }
  return nullptr;
}

}  // namespace tamble
