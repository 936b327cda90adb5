// The Config keywords of TcpTransport.

#include "framework/setting.h"
#include "net/tcp_transport.h"

namespace tamble {
namespace {

using Tcp = TcpTransport;
using Ssl = SslConnectionSettings;

template <auto kField>
constexpr auto kFirewall = kMember<&Tcp::firewall, kField>;
template <auto kField>
constexpr auto kSsl = kMember<&Tcp::ssl, kField>;
constexpr auto kCipherSuites = kMember<&Tcp::sslProvider, &SslProviderSettings::SSLEnabledCipherSuites>;

Status Unanswered(Tcp& /*tcp*/, const ConfigRequest& /*request*/, ByteBuffer& /*result*/) { return kOk; }

// Not built yet: checking the lists of groups and signature algorithms.
constexpr auto kSetTlsList = [](Tcp& tcp, std::string_view /*list*/) {
  return tcp.SetError(kTlsUnavailable, "TLS is not available.");
};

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
    Text<kCipherSuites>("SSLEnabledCipherSuites"),
    Text<kCipherSuites>("SSLAlgorithmList"),
    Text<kSsl<&Ssl::TLS12SupportedGroups>, kSetTlsList>("TLS12SupportedGroups"),
    Text<kSsl<&Ssl::TLS13SupportedGroups>, kSetTlsList>("TLS13SupportedGroups"),
    Text<kSsl<&Ssl::TLS13KeyShareGroups>, kSetTlsList>("TLS13KeyShareGroups"),
    Text<kSsl<&Ssl::TLS12SignatureAlgorithms>, kSetTlsList>("TLS12SignatureAlgorithms"),
    Text<kSsl<&Ssl::TLS13SignatureAlgorithms>, kSetTlsList>("TLS13SignatureAlgorithms"),
    Text<kSsl<&Ssl::CACerts>>("CACerts"),
    Text<kSsl<&Ssl::CACerts>>("SSLCACerts"),
    Text<kSsl<&Ssl::CACertFilePaths>>("CACertFilePaths"),
    Text<kSsl<&Ssl::CACertFilePaths>>("SSLCACertFilePaths"),
    Text<kSsl<&Ssl::SSLServerCACerts>>("SSLServerCACerts"),
    Text<kSsl<&Ssl::SSLExcludedCACerts>>("SSLExcludedCACerts"),
    Number<kSsl<&Ssl::CheckCRL>>("CheckCRL"),
    Number<kSsl<&Ssl::CheckCRL>>("SSLCheckCRL"),
    Number<kSsl<&Ssl::CheckOCSP>>("CheckOCSP"),
    Number<kSsl<&Ssl::CheckOCSP>>("SSLCheckOCSP"),
    NumericFlag<kSsl<&Ssl::LogSSLPackets>>("LogSSLPackets"),
    Text<kSsl<&Ssl::SSLKeyLogFile>>("SSLKeyLogFile"),
    Flag<kSsl<&Ssl::GracefullyShutDownSSL>>("GracefullyShutDownSSL"),
    Flag<kSsl<&Ssl::IgnoreUnsupportedTLSVersions>>("IgnoreUnsupportedTLSVersions"),
    Flag<kSsl<&Ssl::SSLUseExtendedMasterSecret>>("SSLUseExtendedMasterSecret"),
    Number<kSsl<&Ssl::MaxEarlyDataSize>>("MaxEarlyDataSize"),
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
