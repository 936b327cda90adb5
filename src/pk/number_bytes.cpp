#include "pk/number_bytes.h"

namespace tamble {

Status AppendFixedWidth(ByteView number, size_t width, Status tooLong, ByteBufferBase& out) {
  number = SignificantBytes(number);
  if (number.size() > width) return tooLong;
  TRY(out.AppendRepeated(width - number.size(), 0));
  return out.Append(number);
}

Status FitLength(ByteBufferBase& number, size_t length) {
  if (number.IsEmpty()) return kOk;
  SecureByteBuffer fitted;
  TRY(AppendFixedWidth(number, std::max(length, SignificantBytes(number).size()), kFailed, fitted));
  return number.Assign(fitted);
}

}  // namespace tamble
