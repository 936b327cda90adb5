#pragma once

#include "crypto/random.h"
#include "pk/key_parts.h"
#include "pk/pk_status.h"

namespace tamble {

/// kBadKeySize unless a key of that kind and size can be generated. Keys of other sizes still load.
Status CheckKeySize(KeyKind kind, int32_t bits);

/// The base of our own public-key algorithms.
class AsymKey {
 public:
  int32_t KeySize() const { return keySize; }
  /// Chooses the size of the key to generate.
  Status SetKeySize(int32_t bits);

  RandomSource& Random() { return random; }

 protected:
  explicit AsymKey(KeyKind keyKind) : keyKind(keyKind) {}
  ~AsymKey() = default;

  int32_t keySize = 1024;

 private:
  KeyKind keyKind;
  RandomSource random;
};

inline Status FillRandomFromKeySource(AsymKey& key, MutableByteView bytes) { return key.Random().Generate(bytes); }

}  // namespace tamble
