#include "framework/setting.h"
#include "net/kerberos/gss_test_settings.h"
#include "net/kerberos/kerberos.h"

namespace tamble {
namespace {

Status SetEncTypes(Kerberos& kerberos, std::string_view names) { return kerberos.SetEncryptionTypes(names, kerberos); }

}  // namespace

Status Kerberos::Config(const ConfigRequest& request, ByteBuffer& result) {
  static constexpr auto kKeytabName = kMember<&Kerberos::keytab, &Keytab::GetFile>;
  static constexpr Setting<Kerberos> kSettings[] = {
      NumericFlag<&Kerberos::logKerberosPackets>("LogKerberosPackets"),
      Text<&Kerberos::EncTypesText, SetEncTypes>("EncryptionTypes"),
      NumericFlag<&Kerberos::usePlatformKerberosApi>("UsePlatformKerberosAPI"),
      Text<&Kerberos::GetLocalHost, &Kerberos::SetLocalHost>("LocalHost"),
      Number<&Kerberos::GetLocalPort, &Kerberos::SetLocalPort>("LocalPort"),
      Number<&Kerberos::LogLevel, &Kerberos::SetLogLevel>("LogLevel"),
      Number<&Kerberos::kdcOptions>("KDCOptions"),
      NumericFlag<&Kerberos::encodeAuthToken>("EncodeAuthToken"),
      Text<kKeytabName, &Kerberos::SetKeytabFile>("KerberosKeytabFile"),
      Text<kKeytabName, &Kerberos::SetKeytabFile>("KeytabFile"),
      Text<&Kerberos::credentialsCacheFile>("CredentialsCacheFile"),
      NumericFlag<&Kerberos::useTcp, &Kerberos::SetUseTCP>("UseTCP"),
      Number<&Kerberos::maxAuthRetryCount>("MaxAuthRetryCount"),
      Flag<&Kerberos::includePac>("IncludePAC"),
      Text<kMember<&Kerberos::krb5Config, &Krb5Config::fileName>, &Kerberos::SetKrb5Config>("Krb5Config"),
  };
  const Setting<Kerberos>* setting = FindSetting(kSettings, request);
  if (setting == nullptr) setting = FindGssTestSetting(request);
  return setting != nullptr ? setting->apply(*this, request, result) : Component::Config(request, result);
}

}  // namespace tamble
