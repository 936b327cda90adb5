// The Config keywords of SocketBase.

#include "framework/setting.h"
#include "net/socket_base.h"
#include "net/socket_library.h"

namespace tamble {
namespace {

Status ConfigureQosTrafficType(SocketBase& socket, const ConfigRequest& request, ByteBuffer& result) {
  static constexpr std::string_view kNames[] = {"BestEffort", "Background", "ExcellentEffort",
                                                "AudioVideo", "Voice",      "Control"};
  if (request.query) return result.AssignInt64(socket.QOSTrafficType);
  const auto* name = std::find_if(std::begin(kNames), std::end(kNames),
                                  [&](std::string_view candidate) { return request.value.MatchesKeyword(candidate); });
  socket.QOSTrafficType = name != std::end(kNames) ? static_cast<int32_t>(name - kNames) : request.ValueAsInt();
  return kOk;
}

Status ConfigureUseIPv6(SocketBase& socket, const ConfigRequest& request, ByteBuffer& result) {
  using enum AddressFamilyMode;
  if (request.query) return result.AssignString(socket.UseIPv6 ? "True" : "False");
  socket.FamilyMode = request.value.Equals("2")   ? kIPv6WhenItResolves
                      : request.value.Equals("3") ? kIPv6First
                      : request.ValueAsBool()     ? kIPv6
                                                  : kIPv4;
  socket.UseIPv6 = socket.FamilyMode == kIPv6 || socket.FamilyMode == kIPv6WhenItResolves;
  return kOk;
}

Status ConfigureWinsockVersion(SocketBase& /*socket*/, const ConfigRequest& request, ByteBuffer& result) {
  return request.query ? result.AssignAll({LOBYTE(SocketLibrary::Version), '.', HIBYTE(SocketLibrary::Version)}) : kOk;
}

template <auto kField>
constexpr auto kProvider = kMember<&SocketBase::sslProvider, kField>;
template <auto kField>
constexpr auto kAuth = kMember<&SocketBase::auth, kField>;

}  // namespace

Status SocketBase::Config(const ConfigRequest& request, ByteBuffer& result) {
  using Provider = SslProviderSettings;
  static constexpr Setting<SocketBase> kSettings[] = {
      Number<&SocketBase::SelectWaitMillis>("SelectWaitMillis"),
      Flag<&SocketBase::AbsoluteTimeout>("AbsoluteTimeout"),
      NumericFlag<&SocketBase::timeoutInMilliseconds, &SocketBase::SetTimeoutInMilliseconds>("TimeoutInMilliseconds"),
      Flag<&SocketBase::IgnoreExternalEvents>("IgnoreExternalEvents"),
      Flag<&SocketBase::IgnoreOtherWindowEvents>("IgnoreOtherWindowEvents"),
      NumericFlag<&SocketBase::useWindowsMessages, &SocketBase::SetUseWindowsMessages>("UseWindowsMessages"),
      NumericFlag<&SocketBase::UsesIOCP, &SocketBase::SetUseIOCP>("UseIOCP"),
      Number<&SocketLibrary::StartupResult, kReadOnly>("WinsockStatus"),
      {"WinsockVersion", ConfigureWinsockVersion},
      {"UseIPv6", ConfigureUseIPv6},
      Flag<&SocketBase::UseGetAddrInfo>("UseGetAddrInfo"),
      {"QOSTrafficType", ConfigureQosTrafficType},
      Number<&SocketBase::QOSDSCPValue>("QOSDSCPValue"),
      Text<kMember<&SocketBase::record, &TrafficRecord::RecordToFile>>("RecordToFile"),
      Text<kMember<&SocketBase::record, &TrafficRecord::RecordedText>,
           kMember<&SocketBase::record, &TrafficRecord::SetRecordToString>>("RecordToString"),

      Text<kProvider<&Provider::SSLProvider>>("SSLProvider"),
      PlainNumber<kProvider<&Provider::SSLCipherStrength>>("SSLCipherStrength"),
      PlainNumber<kProvider<&Provider::SSLSecurityFlags>>("SSLSecurityFlags"),
      PlainNumber<kProvider<&Provider::SSLEnabledProtocols>, kProvider<&Provider::SetSSLEnabledProtocols>>(
          "SSLEnabledProtocols"),
      Flag<kProvider<&Provider::SSLEnableRenegotiation>>("SSLEnableRenegotiation"),
      Flag<kProvider<&Provider::SSLIncludeCertChain>>("SSLIncludeCertChain"),
      Flag<kProvider<&Provider::UseDefaultCredentials>>("UseDefaultCredentials"),
      Flag<kProvider<&Provider::ReuseSSLSession>>("ReuseSSLSession"),
      Flag<kProvider<&Provider::UseInternalSecurityAPI>, kProvider<&Provider::SetUseInternalSecurityAPI>>(
          "UseInternalSecurityAPI"),

      Flag<kAuth<&SocketAuthSettings::UseSystemSSPI>>("UseSystemSSPI"),
      Flag<kAuth<&SocketAuthSettings::ExtendedProtection>>("ExtendedProtection"),
      Text<kAuth<&SocketAuthSettings::KerberosSPN>>("KerberosSPN"),
  };
  if (const auto* setting = FindSetting(kSettings, request)) return setting->apply(*this, request, result);
  return Component::Config(request, result);
}

}  // namespace tamble
