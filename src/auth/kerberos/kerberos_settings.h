#pragma once

#include "auth/kerberos/enc_type.h"
#include "framework/component.h"
#include "framework/vector.h"

namespace tamble {

/// Who asks for which service, and how. The ticket-granting ticket comes from the cache if one is named; else it is
/// obtained with the keytab if one is named; else with the password.
struct KerberosSettings {
  /// Takes "user@REALM", "REALM/user" or a user alone.
  Status SetUser(std::string_view text);

  /// Names with commas between them, or "*" for the defaults. The names before an unknown one stay.
  Status SetEncryptionTypes(std::string_view names, Component& errors);
  ByteBuffer EncTypesText() const;

  ByteBuffer user;
  ByteBuffer realm;
  /// In the component's code page.
  SecureByteBuffer password;
  ByteBuffer spn;
  ByteBuffer credentialsCacheFile;
  /// In order of preference. No other type ever protects the long-term key.
  Vector<EncType> encTypes;
  uint32_t kdcOptions = 0;
  bool includePac = false;
  ByteBuffer gssChecksumHex;
};

}  // namespace tamble
