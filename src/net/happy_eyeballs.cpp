#include "net/happy_eyeballs.h"

#include "net/resolver.h"

namespace tamble {
namespace {

bool IsLiteral(std::string_view text) { return IsIPv4Literal(text) || LooksLikeIPv6Literal(text); }

}  // namespace

Status HappyEyeballsState::Classify(std::string_view local, std::string_view remote) {
  Forget();
  if (IsLiteral(remote) || (!local.empty() && IsLiteral(local))) {
    const bool bothIPv6 = LooksLikeIPv6Literal(local) && LooksLikeIPv6Literal(remote);
    Decide(bothIPv6 ? AddressFamily::kIPv6 : AddressFamily::kIPv4);
  }
  TRY(localText.AssignString(local));
  return remoteText.AssignString(remote);
}

}  // namespace tamble
