#include "net/proxy/connect_tunnel.h"

#include "framework/base64.h"
#include "net/response_reader.h"

namespace tamble {

Status AppendTunnelAuthority(const TunnelTarget& target, ByteBufferBase& out) {
  if (!Contains(target.host, ':') || target.host.starts_with('['))
    return out.AppendAll({target.host, ':', target.port});
  return out.AppendAll({'[', SplitAtChar(target.host, '%').before, "]:", target.port});
}

Status MakeConnectRequest(const TunnelTarget& target, std::string_view headers, ByteBufferBase& out) {
  TRY(out.AssignString("CONNECT "));
  TRY(AppendTunnelAuthority(target, out));
  TRY(out.AppendAll({" HTTP/1.0\r\n", headers}));
  if (!target.userAgent.empty()) TRY(out.AppendAll({"User-Agent: ", target.userAgent, "\r\n"}));
  return out.AppendString("\r\n");
}

std::string_view StatusPartOf(std::string_view statusLine) {
  return TrimmedFront(SplitAtChar(statusLine, ' ').after, " ");
}

Status ConnectTunnel::MakeFirstRequest() {
  const TunnelTarget target = owner.Target();
  SecureByteBuffer header;
  if (!target.user.empty() || !target.password.empty()) {
    SecureByteBuffer login;
    TRY(login.AssignAll({target.user, ':', target.password}));
    TRY(header.AssignString("Proxy-Authorization: Basic "));
    TRY(AppendBase64(header, login));
    TRY(header.AppendString("\r\n"));
  }
  return MakeConnectRequest(target, header.Text(), request);
}

Status ConnectTunnel::Read(ByteView& input) {
  while (!open && !input.empty()) {
    const SplitText piece = SplitAtChar(AsText(input), '\n');
    TRY(line.AppendString(piece.before));
    headLength += piece.before.size() + (piece.found ? 1 : 0);
    if (headLength > ResponseReader::kMaxHeadLength) return Fail({"Firewall error. The reply is too large."});
    input = AsBytes(piece.after);
    if (!piece.found) break;
    if (!granted && !StatusPartOf(line.Text()).starts_with('2')) return Refuse(input);
    granted = true;
    open = line.IsEmpty() || line.Equals("\r");
    line.Clear();
  }
  return kOk;
}

Status ConnectTunnel::Refuse(ByteView unread) {
  failureReport.AssignAll({line, '\n', unread}).Ignore();
  const std::string_view statusLine = SplitAtChar(line.Text(), '\r').before;
  return errors.SetError(kFirewallError, {"Firewall error. ", statusLine, statusLine.ends_with('.') ? "" : "."});
}

}  // namespace tamble
