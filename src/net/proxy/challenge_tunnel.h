#pragma once

#include "net/proxy/tunnel.h"
#include "net/response_reader.h"

namespace tamble {

/// "Digest", "NTLM" or, for any other type, "Negotiate".
std::string_view GetSchemeName(FirewallType type);

/// A tunnel through an HTTP proxy that may refuse the first request with a challenge, which the second one answers on
/// the same connection.
class ChallengeTunnel final : public Tunnel, private ResponseReader::Listener {
 public:
  ChallengeTunnel(TunnelOwner& owner, Component& errors, FirewallType type) : Tunnel(owner, errors), type(type) {}
  Status Read(ByteView& input) override;

 private:
  bool IsDigest() const { return type == FirewallType::kHttpDigest; }
  Status MakeFirstRequest() override;
  Status MakeRequest(std::string_view authorization);
  Status Refuse();

  Status OnStatusLine() override;
  Status OnHeaderLine(std::string_view line, std::string_view name, std::string_view value) override;
  Status OnHeadEnd() override;
  Status OnBody(ByteView bytes) override;

  const FirewallType type;
  bool answered = false;
  ByteBuffer challenge;
  ResponseHead head;
  ResponseReader reader{head, *this, errors};
};

}  // namespace tamble
