#pragma once

// Random bytes, all from the operating system's generator. When it fails, so does the draw: nothing takes its place,
// and the bytes must not be used.

#include "crypto/platform/system_random.h"
#include "framework/byte_buffer.h"

namespace tamble {

/// The source that a key engine owns.
class RandomSource {
 public:
  RandomSource() = default;
  virtual ~RandomSource() { system.Release(); }

  virtual Status Generate(MutableByteView bytes) { return system.Generate(bytes); }

 private:
  SystemRandom system;
};

/// Draws from the process-wide source, on any thread.
Status FillRandom(MutableByteView bytes);
/// Replaces the contents of `out` with `count` random bytes.
Status RandomBytes(size_t count, ByteBufferBase& out);

/// Gives back what the process-wide source holds, before the libraries behind it are unloaded.
void ReleaseProcessRandom();

}  // namespace tamble
