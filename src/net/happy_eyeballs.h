#pragma once

#include "net/socket_address.h"

namespace tamble {

/// Which address family a transport that prefers IPv6 is to use. Literal addresses decide it; a name takes a trial.
class HappyEyeballsState {
 public:
  /// How long IPv6 is given before IPv4 is used.
  static constexpr int32_t kTrialMillis = 300;

  /// Whether the last decision was made for these very texts.
  bool Remembers(std::string_view local, std::string_view remote) const {
    return localText.Equals(local) && remoteText.Equals(remote);
  }
  /// Starts afresh for these texts.
  Status Classify(std::string_view local, std::string_view remote);
  void Forget() { *this = {}; }

  bool IsDecided() const { return decided; }
  AddressFamily Family() const { return family; }
  void Decide(AddressFamily chosen) {
    decided = true;
    family = chosen;
  }

 private:
  ByteBuffer50 localText;
  ByteBuffer50 remoteText;
  bool decided = false;
  AddressFamily family = AddressFamily::kIPv4;
};

}  // namespace tamble
