#pragma once

#include <string>
#include <vector>

#include "net/proxy/tunnel.h"

namespace tamble {

/// What a tunnel makes of a proxy's replies.
struct TunnelPlay {
  Status status;
  std::string error;
  bool open = false;
  std::vector<std::string> requests;
  /// What followed the reply that opened the tunnel.
  std::string surplus;

  bool operator==(const TunnelPlay&) const = default;
};

/// Its credentials show the challenge that they answer, and every host but "unknown" is 10.0.0.7.
class TunnelPlayer final : private TunnelOwner {
 public:
  explicit TunnelPlayer(TunnelTarget target) : target(target) {}

  /// Hands the replies over in pieces of that size.
  TunnelPlay Play(FirewallType type, std::string_view replies, size_t pieceSize) {
    TunnelPlay play;
    errors.ClearError();
    std::unique_ptr<Tunnel> tunnel;
    play.status = Tunnel::Create(type, *this, errors, tunnel);
    if (play.status.Ok()) play.status = tunnel->Start();
    while (play.status.Ok() && !tunnel->IsOpen()) {
      if (!tunnel->request.IsEmpty()) play.requests.emplace_back(std::exchange(tunnel->request, {}).Text());
      if (replies.empty()) break;
      ByteView piece = AsBytes(replies.substr(0, pieceSize));
      const size_t offered = piece.size();
      play.status = tunnel->Read(piece);
      replies.remove_prefix(offered - piece.size());
    }
    play.open = play.status.Ok() && tunnel->IsOpen();
    if (play.open) play.surplus = replies;
    play.error = errors.ErrorText();
    return play;
  }

 private:
  TunnelTarget Target() const override { return target; }
  Status ResolveRemoteHost(IPv4Bytes& address) override {
    address = {10, 0, 0, 7};
    return target.host == "unknown" ? errors.SetError(kHostNotFound, "not found") : kOk;
  }
  Status MakeAuthorization(std::string_view challenge, ByteBuffer& value) override {
    return challenge == "bad" ? errors.SetError(kFailed, "no answer") : value.AssignAll({'<', challenge, '>'});
  }

  TunnelTarget target;
  Component errors;
};

}  // namespace tamble
