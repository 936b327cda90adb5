// The Config keywords of TcpTransport.

#include "framework/setting.h"
#include "net/transport/tcp_transport.h"
#include "tls/cipher_suite.h"

namespace tamble {
namespace {

using Tcp = TcpTransport;
using Ssl = SslConnectionSettings;

template <auto kField>
constexpr auto kFirewall = kMember<&Tcp::firewall, kField>;
template <auto kField>
constexpr auto kSsl = kMember<&Tcp::ssl, kField>;

Status Unanswered(Tcp& /*tcp*/, const ConfigRequest& /*request*/, ByteBuffer& /*result*/) { return kOk; }

template <ByteBuffer TlsSettings::*kList, bool kTls13>
Status SetGroups(Tcp& tcp, std::string_view list) {
  return ValidateGroupList(list, kTls13, tcp.ssl.*kList);
}

Status SetTls13SignatureAlgorithms(Tcp& tcp, std::string_view list) {
  return ValidateSignatureSchemeList(list, tcp.ssl.tls13SignatureAlgorithms);
}

Status SetTls12SignatureAlgorithms(Tcp& tcp, std::string_view list) {
  ByteBuffer errorText;
  const Status status = ValidateTls12SignatureAlgorithms(list, tcp.ssl.tls12SignatureAlgorithms, errorText);
  tcp.SetErrorText(errorText.Text());
  return status;
}

Status ConfigureCipherSuites(Tcp& tcp, const ConfigRequest& request, ByteBuffer& result) {
  ByteBuffer& suites = tcp.sslProvider.SSLEnabledCipherSuites;
  if (!request.query) return suites.AssignBuffer(request.value);
  const bool narrowed = ProcessSettings::UseFIPSCompliantAPI && tcp.sslProvider.UseInternalSecurityAPI();
  return narrowed ? ExpandCipherSuiteList(suites.Text(), result) : result.AssignBuffer(suites);
}

constexpr Setting<Tcp> kFirewallSettings[] = {
    Flag<kFirewall<&FirewallState::AutoDetect>, kFirewall<&FirewallState::SetAutoDetect>>("FirewallAutoDetect"),
    Number<kFirewall<&FirewallState::Type>, kFirewall<&FirewallState::SetType>>("FirewallType"),
    Text<kFirewall<&FirewallState::AddressText>, kFirewall<&FirewallState::SetHost>>("FirewallHost"),
    Number<kFirewall<&FirewallState::Port>, kFirewall<&FirewallState::SetPort>>("FirewallPort"),
    Text<kFirewall<&FirewallState::User>, kFirewall<&FirewallState::SetUser>>("FirewallUser"),
    Text<kFirewall<&FirewallState::Password>, kFirewall<&FirewallState::SetPassword>>("FirewallPassword"),
    Text<kFirewall<&FirewallState::DigestUri>, kFirewall<&FirewallState::SetDigestUri>>("FirewallTunnelDigestAuthURI"),
    Number<kFirewall<&FirewallState::TunnelAuthScheme>, kFirewall<&FirewallState::SetTunnelAuthScheme>>(
        "FirewallTunnelAuthScheme"),
    {"FirewallData", Unanswered},
    Text<&Tcp::ProxyExceptionsList>("ProxyExceptionsList"),
};

constexpr Setting<Tcp> kTlsSettings[] = {
    {"SSLEnabledCipherSuites", ConfigureCipherSuites},
    {"SSLAlgorithmList", ConfigureCipherSuites},
    Text<kSsl<&Ssl::tls12SupportedGroups>, SetGroups<&Ssl::tls12SupportedGroups, false>>("TLS12SupportedGroups"),
    Text<kSsl<&Ssl::tls13SupportedGroups>, SetGroups<&Ssl::tls13SupportedGroups, true>>("TLS13SupportedGroups"),
    Text<kSsl<&Ssl::tls13KeyShareGroups>, SetGroups<&Ssl::tls13KeyShareGroups, true>>("TLS13KeyShareGroups"),
    Text<kSsl<&Ssl::tls12SignatureAlgorithms>, SetTls12SignatureAlgorithms>("TLS12SignatureAlgorithms"),
    Text<kSsl<&Ssl::tls13SignatureAlgorithms>, SetTls13SignatureAlgorithms>("TLS13SignatureAlgorithms"),
    Text<kSsl<&Ssl::caCerts>>("CACerts"),
    Text<kSsl<&Ssl::caCerts>>("SSLCACerts"),
    Text<kSsl<&Ssl::caCertFilePaths>>("CACertFilePaths"),
    Text<kSsl<&Ssl::caCertFilePaths>>("SSLCACertFilePaths"),
    Text<kSsl<&Ssl::serverCaCerts>>("SSLServerCACerts"),
    Text<kSsl<&Ssl::excludedCaCerts>>("SSLExcludedCACerts"),
    Number<kSsl<&Ssl::checkCrl>>("CheckCRL"),
    Number<kSsl<&Ssl::checkCrl>>("SSLCheckCRL"),
    Number<kSsl<&Ssl::checkOcsp>>("CheckOCSP"),
    Number<kSsl<&Ssl::checkOcsp>>("SSLCheckOCSP"),
    NumericFlag<kSsl<&Ssl::logSslPackets>>("LogSSLPackets"),
    Text<kSsl<&Ssl::keyLogFile>>("SSLKeyLogFile"),
    Flag<kSsl<&Ssl::GracefullyShutDownSSL>>("GracefullyShutDownSSL"),
    Flag<kSsl<&Ssl::IgnoreUnsupportedTLSVersions>>("IgnoreUnsupportedTLSVersions"),
    Flag<kSsl<&Ssl::useExtendedMasterSecret>>("SSLUseExtendedMasterSecret"),
    Number<kSsl<&Ssl::maxEarlyDataSize>>("MaxEarlyDataSize"),
    Text<kSsl<&Ssl::SSLNegotiatedVersion>, kReadOnly>("SSLNegotiatedVersion"),
    Text<kSsl<&Ssl::SSLNegotiatedCipher>, kReadOnly>("SSLNegotiatedCipher"),
    Text<kSsl<&Ssl::SSLNegotiatedCipher>, kReadOnly>("SSLNegotiatedCipherEncAlg"),
    Text<kSsl<&Ssl::SSLNegotiatedCipherSuite>, kReadOnly>("SSLNegotiatedCipherSuite"),
    Text<kSsl<&Ssl::SSLNegotiatedKeyExchange>, kReadOnly>("SSLNegotiatedKeyExchange"),
    Number<kSsl<&Ssl::SSLNegotiatedKeySize>, kReadOnly>("SSLNegotiatedKeySize"),
    Number<kSsl<&Ssl::SSLNegotiatedKeyExchangeSize>, kReadOnly>("SSLNegotiatedKeyExchangeSize"),
};

}  // namespace

Status TcpTransport::Config(const ConfigRequest& request, ByteBuffer& result) {
  static constexpr Setting<Tcp> kSettings[] = {
      Text<&Tcp::RemoteHostName, kReadOnly>("RemoteHostName"),
      Text<&Tcp::GetLocalHost, &Tcp::SetLocalHost>("LocalHost"),
      Number<&Tcp::GetLocalPort, &Tcp::SetLocalPort>("LocalPort"),
      Flag<&Tcp::BindIPv6Address>("BindIPv6Address"),
      Number<&Tcp::SocketHandle, kReadOnly>("SocketHandle"),
      Number<&Tcp::GetMaxLineLength, &Tcp::SetMaxLineLength>("MaxLineLength"),
      Flag<&Tcp::SplitsAtAnyLineEnd, &Tcp::SplitAtAnyLineEnd>("SplitCRLF"),
      Number<&Tcp::MaxReceiveDataTime>("MaxReceiveDataTime"),
      Number<&Tcp::MaxReceiveDataTime>("MaxReadTime"),
      Number<&Tcp::MaxTransferRate>("MaxTransferRate"),
      Number<&Tcp::inBufferSize, &Tcp::SetInBufferSize>("InBufferSize"),
      Number<&Tcp::outBufferSize, &Tcp::SetOutBufferSize>("OutBufferSize"),
      Flag<kMember<&Tcp::options, &Options::shareLocalPort>, &Tcp::SetShareLocalPort>("ShareLocalPort"),
      Flag<kMember<&Tcp::options, &Options::noDelay>, &Tcp::SetNoDelay>("TcpNoDelay"),
      NumericFlag<kMember<&Tcp::options, &Options::keepAlive>, &Tcp::SetKeepAlive>("TCPKeepAlive"),
      Number<kMember<&Tcp::options, &Options::keepAliveTime>, &Tcp::SetKeepAliveTime>("KeepAliveTime"),
      Number<kMember<&Tcp::options, &Options::keepAliveInterval>, &Tcp::SetKeepAliveInterval>("KeepAliveInterval"),
      NumericFlag<kMember<&Tcp::options, &Options::linger>, &Tcp::SetLinger>("Linger"),
      Number<kMember<&Tcp::options, &Options::lingerTime>, &Tcp::SetLingerTime>("LingerTime"),
  };
  const auto* setting = FindSetting(kSettings, request);
  if (setting == nullptr) setting = FindSetting(kFirewallSettings, request);
  if (setting == nullptr) setting = FindSetting(kTlsSettings, request);
  return setting != nullptr ? setting->apply(*this, request, result) : SocketBase::Config(request, result);
}

}  // namespace tamble
