#pragma once

#include <array>

#include "framework/bytes.h"

namespace tamble {

/// The sponge over Keccak-f[1600] behind SHA-3 and SHAKE (FIPS 202).
class Keccak {
 public:
  /// The first byte of the padding, which keeps the families apart.
  enum class Domain : uint8_t { kKeccak = 0x01, kSha3 = 0x06, kShake = 0x1f };

  /// `strength` is half the capacity, in bytes: the digest length of a SHA-3 hash.
  Keccak(size_t strength, Domain domain) : rate(sizeof(lanes) - 2 * strength), domain(domain) {}

  void Absorb(ByteView data);
  /// The same, by the name that the other hashes use.
  void Update(ByteView data) { Absorb(data); }

  /// Ends the message and squeezes as many bytes as `out` holds. The next message needs Reset.
  void Final(MutableByteView out);

  void Reset();
  void SetDomain(Domain value) { domain = value; }

 private:
  void XorByte(size_t offset, uint8_t byte);
  void Permute();

  std::array<uint64_t, 25> lanes{};
  size_t rate;
  size_t position = 0;
  Domain domain;
};

struct Shake128 : Keccak {
  Shake128() : Keccak(128 / 8, Domain::kShake) {}
};

struct Shake256 : Keccak {
  Shake256() : Keccak(256 / 8, Domain::kShake) {}
};

}  // namespace tamble
