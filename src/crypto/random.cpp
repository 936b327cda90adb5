/*
 * Serves the whole process from one static generator. A failed draw in RandomBytes() leaves `out`
 * already resized.
 */
#include "crypto/random.h"

namespace tamble {
namespace {

constinit SystemRandom processRandom;

}  // namespace

Status FillRandom(MutableByteView bytes) { return processRandom.Generate(bytes); }

Status RandomBytes(size_t count, ByteBufferBase& out) {
  TRY(out.Resize(count));
  return FillRandom(out.MutableView());
}

void ReleaseProcessRandom() { processRandom.Release(); }

}  // namespace tamble
