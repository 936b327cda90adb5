#include "pk/number_bytes.h"

#include "pk/pk_status.h"

namespace tamble {

Status CheckNumberLengths(std::initializer_list<ByteView> numbers) {
  const auto isTooLong = [](ByteView number) { return SignificantBytes(number).size() > kMaxModulusBits / 8; };
  return std::any_of(numbers.begin(), numbers.end(), isTooLong) ? kBadKeySize : kOk;
}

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
