#include "net/proxy/tunnel.h"

#include "net/proxy/challenge_tunnel.h"
#include "net/proxy/connect_tunnel.h"
#include "net/proxy/socks_tunnel.h"
#include "net/url.h"

namespace tamble {

Status Tunnel::Create(FirewallType type, TunnelOwner& owner, Component& errors, std::unique_ptr<Tunnel>& out) {
  switch (type) {
    case FirewallType::kHttp: out = MakeUnique<ConnectTunnel>(owner, errors); break;
    case FirewallType::kSocks4:
    case FirewallType::kSocks4A: out = MakeUnique<Socks4Tunnel>(owner, errors, type); break;
    case FirewallType::kSocks5: out = MakeUnique<Socks5Tunnel>(owner, errors); break;
    case FirewallType::kHttpNtlm:
    case FirewallType::kHttpNegotiate:
    case FirewallType::kHttpDigest: out = MakeUnique<ChallengeTunnel>(owner, errors, type); break;
    default: return errors.SetError(kFirewallError, "Firewall error. Unknown FirewallType.");
  }
  return out ? kOk : errors.SetError(kOutOfMemory, "Out of memory.");
}

Status Tunnel::Start() {
  if (HasBlankOrControl(owner.Target().host)) return Fail({"Firewall error. The RemoteHost is invalid."});
  return MakeFirstRequest();
}

Status Tunnel::Fail(TextPieces text) {
  failureReport.AssignAll(text).Ignore();
  return errors.SetError(kFirewallError, text);
}

}  // namespace tamble
