#pragma once

#include <atomic>

#include "framework/bytes.h"
#include "framework/status.h"

namespace tamble {

/// CNG's generator, or where that fails CryptoAPI's. It has no destructor, so that one can be a static.
class SystemRandom {
 public:
  /// kPlatformUnavailable when neither generator delivers.
  Status Generate(MutableByteView bytes);
  /// Releases the CryptoAPI provider, if one was needed.
  void Release();

 private:
  uintptr_t AcquireProvider();

  std::atomic<uintptr_t> provider = 0;
};

}  // namespace tamble
