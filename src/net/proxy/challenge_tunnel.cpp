#include "net/proxy/challenge_tunnel.h"

#include "net/proxy/connect_tunnel.h"

namespace tamble {
namespace {

constexpr int32_t kHttpOk = 200;

}  // namespace

std::string_view GetSchemeName(FirewallType type) {
  if (type == FirewallType::kHttpDigest) return "Digest";
  return type == FirewallType::kHttpNtlm ? "NTLM" : "Negotiate";
}

Status ChallengeTunnel::MakeFirstRequest() {
  SecureByteBuffer authorization;
  if (!IsDigest()) TRY(owner.MakeAuthorization({}, authorization));
  return MakeRequest(authorization.Text());
}

Status ChallengeTunnel::MakeRequest(std::string_view authorization) {
  constexpr std::string_view kKeepAlive = "Proxy-Connection: Keep-Alive\r\n";
  const TunnelTarget target = owner.Target();
  SecureByteBuffer headers;
  if (IsDigest()) {
    TRY(headers.AppendString("Host: "));
    TRY(AppendTunnelAuthority(target, headers));
    TRY(headers.AppendAll({"\r\nContent-Length: 0\r\n", kKeepAlive, "Pragma: no-cache\r\n"}));
  }
  if (!authorization.empty()) TRY(headers.AppendAll({"Proxy-Authorization: ", authorization, "\r\n"}));
  if (!IsDigest()) TRY(headers.AppendString(kKeepAlive));
  reader.Start("CONNECT");
  return MakeConnectRequest(target, headers.Text(), request);
}

Status ChallengeTunnel::Read(ByteView& input) {
  if (const Status status = reader.Read(input); status != kReplyEndsWithHead) {
    if (status.Failed() || !reader.IsComplete()) return status;
  }
  open = head.IsSuccess();
  if (open) return kOk;

  answered = true;
  SecureByteBuffer authorization;
  if (owner.MakeAuthorization(challenge.Text(), authorization).Failed()) {
    return IsDigest() ? Fail({errors.ErrorText()}) : kFirewallError;
  }
  return MakeRequest(authorization.Text());
}

Status ChallengeTunnel::OnStatusLine() {
  const bool expected = answered ? head.IsSuccess() : head.IsChallenge() || head.StatusCode == kHttpOk;
  return expected ? kOk : Refuse();
}

Status ChallengeTunnel::OnHeaderLine(std::string_view /*line*/, std::string_view name, std::string_view value) {
  const SplitText offer = SplitAtChar(Trimmed(value), ' ');
  const bool isOurs =
      EqualsIgnoreCase(name, "Proxy-Authenticate") && EqualsIgnoreCase(offer.before, GetSchemeName(type));
  if (!isOurs) return kOk;
  // A proxy may offer Digest once for each algorithm; the lines make one list (RFC 9110, 5.3).
  return IsDigest() && !challenge.IsEmpty() ? challenge.AppendAll({", ", value}) : challenge.AssignString(offer.after);
}

// Whatever a success says of a body, the tunnel begins behind its head (RFC 9110, 9.3.6).
Status ChallengeTunnel::OnHeadEnd() {
  return head.IsChallenge() && (head.isChunked || head.contentLength > 0) ? kOk : kReplyEndsWithHead;
}

// The reader takes whatever is not HTTP for a body without a head.
Status ChallengeTunnel::OnBody(ByteView /*bytes*/) { return head.StatusLine.IsEmpty() ? Refuse() : kOk; }

// Negotiate deliberately shares the texts of NTLM.
Status ChallengeTunnel::Refuse() {
  failureReport.AssignString(IsDigest() ? head.StatusLine.Text() : challenge.Text()).Ignore();
  return errors.SetError(kFirewallError,
                         {"Firewall error ", answered ? "after " : "while attempting ", IsDigest() ? "digest" : "NTLM",
                          " authentication. Expected ", answered ? "a status code beginning with 2" : "401 or 407",
                          " but got: ", StatusPartOf(head.StatusLine.Text())});
}

}  // namespace tamble
