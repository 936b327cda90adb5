// However a proxy's replies are cut up on their way, they must come to the same. The first byte is the firewall type,
// and whether the tunnel has a login to offer.

#include <cstdlib>

#include "support/tunnel_player.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tamble;
  if (size == 0) return 0;
  const auto type = static_cast<FirewallType>(data[0] % 16);
  const std::string_view replies = AsText({data + 1, size - 1});
  const TunnelTarget targets[] = {{"*host", 443, "user", "password", "agent"}, {"host", 443}};
  TunnelPlayer player(targets[data[0] / 16 % 2]);
  if (player.Play(type, replies, size) != player.Play(type, replies, size % 7 + 1)) std::abort();
  return 0;
}
