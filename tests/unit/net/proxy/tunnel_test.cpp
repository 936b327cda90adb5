#include "support/test.h"
#include "support/tunnel_player.h"

namespace tamble {
namespace {

using enum FirewallType;
using namespace std::string_literals;
using Texts = std::vector<std::string>;

constexpr TunnelTarget kAnonymous{"host", 443};
constexpr TunnelTarget kAnn{"host", 443, "ann", "pw", "agent"};

const std::string kGranted = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n";
const std::string kSocks4Granted = "\0\x5A------"s;
const std::string kSocks5Granted = "\5\0\0\1------"s;

/// Plays the replies whole and byte by byte, which must come to the same.
TunnelPlay Play(FirewallType type, const TunnelTarget& target, const std::string& replies) {
  TunnelPlay whole = TunnelPlayer(target).Play(type, replies, kMaxSize);
  CHECK(TunnelPlayer(target).Play(type, replies, 1) == whole);
  return whole;
}

std::string Challenge(const std::string& rest) { return "HTTP/1.1 407 Log in\r\n" + rest; }

TEST_CASE("a tunnel sends its requests, and opens at the last byte of the last reply") {
  const std::string connect = "CONNECT host:443 HTTP/1.0\r\n";
  const auto ntlm = [&](const std::string& value) {
    return connect + "Proxy-Authorization: <" + value + ">\r\nProxy-Connection: Keep-Alive\r\n\r\n";
  };
  const auto digest = [&](const std::string& line) {
    return connect + "Host: host:443\r\nContent-Length: 0\r\nProxy-Connection: Keep-Alive\r\nPragma: no-cache\r\n" +
           line + "User-Agent: agent\r\n\r\n";
  };
  const std::string offers =
      "proxy-authenticate: NTLM one\r\nProxy-Authenticate: Negotiate two\r\nProxy-Authenticate: Digest a=1\r\n"
      "Proxy-Authenticate: Digest a=2\r\nProxy-Authenticate: Basic realm=x\r\n";
  const std::string chunks =
      "Transfer-Encoding: Chunked\r\n\r\n4\r\n\r\n\r\n\r\nA;x\r\nHTTP/1.1 2\r\n0\r\nT: t\r\n\r\n";
  const std::string digestAnswer = digest("Proxy-Authorization: <a=1, Digest a=2>\r\n");
  const std::string socks5ByAddress = "\5\1\0\1\x0A\0\0\7\1\xBB"s;

  const struct {
    FirewallType type;
    TunnelTarget target;
    std::string replies;
    Texts requests;
  } cases[] = {
      {kHttp, kAnonymous, kGranted, {connect + "\r\n"}},
      {kHttp, kAnn, "http  299\n\n", {connect + "Proxy-Authorization: Basic YW5uOnB3\r\nUser-Agent: agent\r\n\r\n"}},
      {kHttp, {"fe80::1%3", 1}, kGranted, {"CONNECT [fe80::1]:1 HTTP/1.0\r\n\r\n"}},
      {kHttpNtlm, kAnonymous, kGranted, {ntlm("")}},
      {kHttpNtlm, kAnonymous, Challenge(offers + chunks) + kGranted, {ntlm(""), ntlm("one")}},
      {kHttpNegotiate,
       kAnonymous,
       Challenge(offers + "Content-Length: 3\r\n\r\nH\r\n") + kGranted,
       {ntlm(""), ntlm("two")}},
      {kHttpDigest, kAnn, kGranted, {digest("")}},
      {kHttpDigest, kAnn, Challenge(offers + chunks) + kGranted, {digest(""), digestAnswer}},
      {kHttpDigest, kAnn, Challenge(offers + "\r\n") + kGranted, {digest(""), digestAnswer}},
      {kSocks4, kAnn, kSocks4Granted, {"\4\1\1\xBB\x0A\0\0\7ann\0"s}},
      {kSocks4A, {"unknown", 80}, kSocks4Granted, {"\4\1\0\x50\0\0\0\1\0unknown\0"s}},
      {kSocks5, {"host", 443, "ann"}, "\5\0"s + kSocks5Granted, {"\5\1\0"s, socks5ByAddress}},
      {kSocks5, kAnn, "\5\2\1\0\5\0\0\4"s + std::string(18, 3), {"\5\2\0\2"s, "\1\3ann\2pw", socks5ByAddress}},
      {kSocks5, {"*unknown", 80}, "\5\0\5\0\0\3\1n--"s, {"\5\1\0"s, "\5\1\0\3\7unknown\0\x50"s}},
      {kSocks5, kAnonymous, "\5\0\5\0\0\3\xFF"s + std::string(257, 4), {"\5\1\0"s, socks5ByAddress}},
  };
  for (const auto& [type, target, replies, requests] : cases) {
    const std::string wire = replies + "far\r\n\r\nend";
    INFO(wire);
    const TunnelPlay play = Play(type, target, wire);
    CHECK(play.open);
    CHECK(play.requests == requests);
    CHECK(play.surplus == "far\r\n\r\nend");
    const TunnelPlay cut = Play(type, target, replies.substr(0, replies.size() - 1));
    CHECK((cut.status.Ok() && !cut.open));
  }
}

TEST_CASE("a refused tunnel tells why") {
  const std::string again = Challenge("\r\n") + Challenge("\r\n");
  const struct {
    FirewallType type;
    std::string replies;
    std::string error;
  } cases[] = {
      {kHttp, Challenge("A: b\r\n\r\npage"), "Firewall error. HTTP/1.1 407 Log in."},
      {kHttp, "HTTP/1.1 502 No.\n", "Firewall error. HTTP/1.1 502 No."},
      {kHttp, "\r\n", "Firewall error. ."},
      {kHttpNtlm, "HTTP/1.1 403 Go away\r\n",
       "Firewall error while attempting NTLM authentication. Expected 401 or 407 but got: 403 Go away"},
      {kHttpNegotiate, again,
       "Firewall error after NTLM authentication. Expected a status code beginning with 2 but got: 407 Log in"},
      {kHttpDigest, "SSH-2.0", "Firewall error while attempting digest authentication. Expected 401 or 407 but got: "},
      {kHttpDigest, again,
       "Firewall error after digest authentication. Expected a status code beginning with 2 but got: 407 Log in"},
      {kHttpDigest, Challenge("Proxy-Authenticate: Digest bad\r\n\r\n"), "no answer"},
      {kHttpNtlm, Challenge("Transfer-Encoding: chunked\r\n\r\nzz\r\n"),
       "Illegal or missing hexadecimal sequence in chunked-encoding."},
      {kSocks4, "\0\x5B------"s, "firewall request rejected or failed"},
      {kSocks4A, "\0\x5D------"s, "firewall request rejected because identd reports different user"},
      {kSocks4, "\0\x5E------"s, "unknown firewall error: 94"},
      {kSocks4, "\0\x59------"s, "unknown firewall error: 89"},
      {kSocks5, "\5\xFF", "no acceptable firewall authentication methods"},
      {kSocks5, "\5\1", "unknown firewall authentication method"},
      {kSocks5, "\5\2\1\xC8", "firewall authentication failed: 200"},
      {kSocks5, "\5\0\5\1"s, "general SOCKS server failure"},
      {kSocks5, "\5\0\5\x08"s, "address type not supported"},
      {kSocks5, "\5\0\5\x09"s, "unknown firewall error: 9"},
  };
  for (const auto& [type, replies, error] : cases) {
    const TunnelPlay play = Play(type, kAnn, replies);
    CHECK(play.error == error);
    CHECK(play.status.Failed());
  }
}

TEST_CASE("a SOCKS 5 proxy gets only the login that it was offered, and a reply whose length it tells") {
  const struct {
    TunnelTarget target;
    std::string replies;
    std::string error;
  } cases[] = {
      {{"host", 443, "ann"}, "\5\2", "unknown firewall authentication method"},
      {kAnonymous, "\5\2", "unknown firewall authentication method"},
      {kAnn, "\5\0\5\0\0\0"s + std::string(6, 1), "Firewall error. The reply names an unknown address type."},
      {kAnn, "\5\0\5\0\0\2"s + std::string(30, 1), "Firewall error. The reply names an unknown address type."},
  };
  for (const auto& row : cases) {
    INFO(row.replies);
    const TunnelPlay play = Play(kSocks5, row.target, row.replies + "far");
    CHECK((play.status == kFirewallError && play.error == row.error));
    CHECK(play.requests.size() == (row.replies.size() > 2 ? 2U : 1U));
  }
}

TEST_CASE("a proxy can neither fill the memory nor hold the connection with a head that never ends") {
  std::string lines = "HTTP/1.1 200 OK\r\n";
  while (lines.size() <= 300000) lines += "A: b\r\n";
  for (const std::string& endless : {"HTTP/1.1 200 OK\r\nA: " + std::string(300000, 'a'), lines}) {
    for (const FirewallType type : {kHttp, kHttpDigest}) {
      CHECK(TunnelPlayer(kAnn).Play(type, endless, 1000).error.ends_with("too large."));
    }
  }
}

TEST_CASE("nothing is sent for a host that would change what the request says") {
  const std::string longName = "*" + std::string(256, 'a');
  const std::string withNul = "a\0b"s;
  const std::pair<FirewallType, std::string_view> cases[] = {
      {kHttp, "a:1 HTTP/1.0\r\nX"}, {kHttpDigest, "a\x7F"}, {kSocks4A, withNul},
      {kSocks5, longName},          {kSocks4, "unknown"},   {FirewallType{7}, "host"},
  };
  for (const auto& [type, host] : cases) {
    const TunnelPlay play = Play(type, {host, 80}, "");
    CHECK((play.status == kFirewallError && !play.error.empty() && play.requests.empty()));
  }
}

}  // namespace
}  // namespace tamble
