/*
 * Converts between limbs or loose byte strings and big-endian strings of a fixed width, so that
 * keys and signature halves have lengths that don't depend on their values.
 */
#include "pk/ec/ec_numbers.h"

#include "pk/ec/ec_status.h"
#include "pk/number_bytes.h"

namespace tamble {

bool NumEqual(ByteView a, ByteView b) { return EqualBytes(SignificantBytes(a), SignificantBytes(b)); }

Status FitToLength(ByteView number, size_t length, ByteBufferBase& out) {
  // The result is built apart because clearing or growing `out` could destroy `number`.
  SecureByteBuffer fitted;
  TRY(AppendFixedWidth(number, length, kInvalidEcKey, fitted));
  return out.Assign(fitted);
}

Status AppendNumber(ConstLimbs number, size_t length, ByteBufferBase& out) {
  MutableByteView added;
  TRY(out.Extend(length, added));
  return StoreLimbs(number, added) ? kOk : kEcNumberTooLong;
}

Status FixedToBytes(ConstLimbs number, size_t length, ByteBufferBase& out) {
  out.Clear();
  return AppendNumber(number, length, out);
}

}  // namespace tamble
