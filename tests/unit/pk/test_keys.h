#pragma once

// Small keys that the tests share, made on first use.

#include "pk/soft_dsa_provider.h"
#include "pk/soft_rsa_provider.h"
#include "support/test.h"

namespace tamble {

/// A fresh copy of one 512-bit key.
template <class Parts, class Generator>
Parts SharedTestKey() {
  static const Parts key = [] {
    Parts made;
    REQUIRE_OK(Generator().GenerateKey(512, made));
    return made;
  }();
  Parts copy;
  REQUIRE_OK(copy.Assign(key));
  return copy;
}

inline RsaKeyParts TestRsaKey() { return SharedTestKey<RsaKeyParts, SoftRsaProvider>(); }
inline DsaKeyParts TestDsaKey() { return SharedTestKey<DsaKeyParts, SoftDsaProvider>(); }

inline std::vector<uint8_t> Repeated(size_t count, uint8_t byte) { return std::vector<uint8_t>(count, byte); }
inline std::string RepeatedHex(size_t count, uint8_t byte) { return ToHex(Repeated(count, byte)); }

inline void SetHex(ByteBuffer& part, std::string_view hex) { REQUIRE_OK(part.Assign(FromHex(hex))); }

}  // namespace tamble
