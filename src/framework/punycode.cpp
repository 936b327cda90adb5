// Punycode, with the names of RFC 3492, section 6.

#include "framework/punycode.h"

namespace tamble {
namespace {

constexpr uint32_t kBase = 36;
constexpr uint32_t kTMin = 1;
constexpr uint32_t kTMax = 26;
constexpr uint32_t kSkew = 38;
constexpr uint32_t kDamp = 700;
constexpr uint32_t kInitialBias = 72;
constexpr char32_t kFirstNonAscii = 128;
constexpr uint64_t kLargestDelta = 0x7FFFFFFF;
constexpr std::string_view kDigits = "abcdefghijklmnopqrstuvwxyz0123456789";

uint32_t PunycodeAdapt(uint32_t delta, uint32_t count, bool first) {
  delta /= first ? kDamp : 2;
  delta += delta / count;
  uint32_t k = 0;
  for (; delta > (kBase - kTMin) * kTMax / 2; k += kBase) delta /= kBase - kTMin;
  return k + kBase * delta / (delta + kSkew);
}

Status AppendDelta(uint32_t delta, uint32_t bias, ByteBufferBase& out) {
  for (uint32_t k = kBase;; k += kBase) {
    const uint32_t threshold = k <= bias ? kTMin : std::min(k - bias, kTMax);
    if (delta < threshold) return out.AppendByte(kDigits[delta]);
    TRY(out.AppendByte(kDigits[threshold + (delta - threshold) % (kBase - threshold)]));
    delta = (delta - threshold) / (kBase - threshold);
  }
}

char32_t SmallestFrom(std::span<const char32_t> label, char32_t lowest) {
  char32_t smallest = ~char32_t{0};
  for (const char32_t c : label) {
    if (c >= lowest) smallest = std::min(smallest, c);
  }
  return smallest;
}

Status Encode(std::span<const char32_t> label, ByteBufferBase& out) {
  uint32_t basic = 0;
  for (const char32_t c : label) {
    if (c >= kFirstNonAscii) continue;
    TRY(out.AppendByte(static_cast<uint8_t>(c)));
    ++basic;
  }
  if (basic != 0) TRY(out.AppendByte('-'));

  uint64_t delta = 0;
  uint32_t bias = kInitialBias;
  char32_t n = kFirstNonAscii;
  for (uint32_t handled = basic; handled < label.size(); ++delta, ++n) {
    const char32_t next = SmallestFrom(label, n);
    delta += uint64_t{next - n} * (handled + 1);
    n = next;
    for (const char32_t c : label) {
      if (c < n) ++delta;
      if (c != n) continue;
      if (delta > kLargestDelta) return kFailed;
      TRY(AppendDelta(static_cast<uint32_t>(delta), bias, out));
      bias = PunycodeAdapt(static_cast<uint32_t>(delta), handled + 1, handled == basic);
      delta = 0;
      ++handled;
    }
  }
  return kOk;
}

}  // namespace

Status AppendPunycode(ByteBufferBase& out, std::span<const char32_t> label) {
  ByteBufferBase::Scratch encoded(out);
  TRY(Encode(label, encoded));
  return out.Append(encoded);
}

}  // namespace tamble
