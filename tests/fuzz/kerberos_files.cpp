// The same bytes as a keytab, as a credential cache and as a krb5.conf.

#include "auth/kerberos/credential_cache.h"
#include "auth/kerberos/krb5_config.h"
#include "support/kerberos_messages.h"

using namespace tamble;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ByteView file(data, size);
  krb::RecordedLog log;
  Component errors;

  Keytab keytab;
  keytab.Parse(file).Ignore();
  keytab.SelectKey(EncType::kAes128Sha1, "R", "alice");

  CredentialCache cache("alice", "R", log, errors);
  cache.Parse(file).Ignore();
  cache.FindCachedCredential();

  Krb5Config config;
  config.Parse(AsText(file), errors).Ignore();
  config.FirstKdc(config.defaultRealm.Text());
  return 0;
}
