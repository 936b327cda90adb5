#pragma once

// The groups of a key exchange (RFC 8446, 4.2.7) and their names in the settings.

#include "framework/byte_buffer.h"
#include "tls/code_list.h"

namespace tamble {

inline constexpr uint16_t kGroupSecp256r1 = 23;
inline constexpr uint16_t kGroupSecp384r1 = 24;
inline constexpr uint16_t kGroupSecp521r1 = 25;
inline constexpr uint16_t kGroupX25519 = 29;
inline constexpr uint16_t kGroupX448 = 30;
inline constexpr uint16_t kGroupFfdhe2048 = 256;
inline constexpr uint16_t kGroupFfdhe8192 = 260;

struct NamedGroup {
  bool IsElliptic() const { return primeBits == 0; }

  uint16_t code;
  const char* name;
  bool fipsApproved;
  /// The size of a finite-field group's prime, and so of its shares (RFC 7919, appendix A); 0 for a curve.
  uint16_t primeBits = 0;
  /// How long our secret exponent is in that group: as strong as the group itself (RFC 7919, 5.2 and appendix A).
  uint16_t exponentBits = 0;
};

/// Null for a group that we do not implement.
const NamedGroup* FindNamedGroup(uint16_t code);

/// The codes of a ','-separated list of names, in FIPS mode only the approved ones; kFailed for an unknown name.
Status GroupCodes(std::string_view names, CodeList& codes);

/// Appends the group's name, or a sentence that gives its number.
Status GroupText(uint16_t code, ByteBuffer& out);

}  // namespace tamble
