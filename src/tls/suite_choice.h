#pragma once

#include "tls/certificate_key.h"
#include "tls/cipher_suite.h"

namespace tamble {

/// What decides whether a server can use a suite.
struct SuiteConditions {
  uint16_t version = 0;
  std::string_view enabledText;
  CertificateKey key;
  /// The client's groups that the server has too.
  std::span<const uint16_t> commonGroups;
  bool allowAnonymous = false;
  bool allowExport = false;
};

/// The first suite of the client's that the server can use, or null. Deliberately, the client's order decides.
const CipherSuite* ChooseServerSuite(const CodeList& offered, const SuiteConditions& conditions);

}  // namespace tamble
