/*
 * Converts object identifiers between dotted text and base-128 content octets. `Numeral` carries
 * an arc from one base to the other digit by digit, so no arc after the first is bound by the
 * width of a machine integer: decoding gathers 7-bit groups into decimal digits, encoding gathers
 * decimal digits into groups. Both directions treat the first subidentifier apart, since it packs
 * two arcs into one number.
 */
#include "cert/der/oid_codec.h"

#include "cert/cert_status.h"
#include "framework/byte_reader.h"

namespace tamble {
namespace {

constexpr size_t kMaxContentSize = 256;
constexpr size_t kMaxSubidentifiers = 255;
constexpr uint8_t kMoreFollows = 0x80;
constexpr unsigned kGroupBase = 128;
/// The first subidentifier is 40 × the first arc + the second. Only under the last root can the second exceed 39.
constexpr unsigned kArcsPerRoot = 40;
constexpr unsigned kLastRoot = 2;
constexpr std::string_view kDigits = "0123456789";

/// A number of any size, as digits of one base with the least significant first.
class Numeral {
 public:
  explicit Numeral(unsigned base) : base(base) {}

  // `addend` doubles as the carry. In base 10, 5 × 128 + 3 turns the digit 5 into 3 and appends 4
  // and 6, which is 643. Zero still gets one digit.
  Status MultiplyAdd(unsigned factor, unsigned addend) {
    for (uint8_t& digit : digits) {
      addend += digit * factor;
      digit = static_cast<uint8_t>(addend % base);
      addend /= base;
    }
    for (; addend != 0 || digits.IsEmpty(); addend /= base) TRY(digits.AppendByte(static_cast<uint8_t>(addend % base)));
    return kOk;
  }

  /// The number must be at least `amount`.
  void Subtract(unsigned amount) {
    // `amount` carries the borrow: 100 - 80 gives the digits 0, 2, 0, and dropping the top zero
    // leaves 20.
    for (uint8_t& digit : digits) {
      const unsigned taken = amount % base;
      amount = amount / base + (digit < taken ? 1 : 0);
      digit = static_cast<uint8_t>((digit + base - taken) % base);
    }
    while (digits.Length() > 1 && digits.View().back() == 0) digits.DropLast();
  }

  /// Appends the digits, the most significant first, with `offset` added to all but the last, which gets `lastOffset`.
  Status AppendTo(ByteBufferBase& out, uint8_t offset, uint8_t lastOffset) const {
    for (size_t i = digits.Length(); i-- > 0;) TRY(out.AppendByte(digits.View()[i] + (i > 0 ? offset : lastOffset)));
    return kOk;
  }

 private:
  unsigned base;
  ByteBuffer digits;
};

Status ReadSubidentifier(ByteReader& in, Numeral& value) {
  // A first group of 0x80 adds only a leading zero, which would give one arc several encodings.
  if (in.PeekByte() == kMoreFollows) return kDerBadContent;
  uint8_t group = 0;
  for (size_t size = 0; size < kMaxContentSize && in.ReadUInt8(group).Ok(); ++size) {
    TRY(value.MultiplyAdd(kGroupBase, group % kGroupBase));
    if (group < kMoreFollows) return kOk;
  }
  return kDerBadContent;
}

Status AppendSubidentifier(std::string_view decimal, unsigned addend, ByteBufferBase& content) {
  Numeral value(kGroupBase);
  for (const char digit : decimal) TRY(value.MultiplyAdd(10, digit - '0'));
  // Even an empty `decimal` has a digit after this. 113549 ends up as 86 F7 0D.
  TRY(value.MultiplyAdd(1, addend));
  TRY(value.AppendTo(content, kMoreFollows, 0));
  return content.Length() > kMaxContentSize ? kDerWriteFailed : kOk;
}

SplitText SplitAfterArc(std::string_view text) {
  const size_t end = text.find_first_not_of(kDigits);
  return end == kNotFound ? SplitText{text} : SplitText{text.substr(0, end), text.substr(end + 1), true};
}

}  // namespace

Status DecodeOidContent(ByteView content, ByteBufferBase& text) {
  if (content.empty()) return kDerBadContent;
  // A first subidentifier of several bytes begins with at least 0x81, hence is 128 or more and
  // belongs to root 2: 88 37 is 1079, which gives 2.999.
  const unsigned root = std::min(content[0] / kArcsPerRoot, kLastRoot);
  // Collected apart, so a malformed identifier leaves `text` as it was.
  ByteBuffer dotted;
  TRY(dotted.AppendUnsigned(root));

  ByteReader in(content);
  for (size_t count = 0; count < kMaxSubidentifiers && !in.AtEnd(); ++count) {
    Numeral arc(10);
    TRY(ReadSubidentifier(in, arc));
    if (count == 0) arc.Subtract(root * kArcsPerRoot);
    TRY(dotted.AppendByte('.'));
    TRY(arc.AppendTo(dotted, '0', '0'));
  }
  return text.Assign(dotted);
}

Status EncodeOidContent(std::string_view text, ByteBufferBase& content) {
  content.Clear();
  SplitText arc = SplitAfterArc(text);
  auto addend = static_cast<unsigned>(ParseInt(arc.before)) * kArcsPerRoot;
  if (!arc.found) return content.AppendByte(0);
  do {
    arc = SplitAfterArc(arc.after);
    // Only the first subidentifier takes the root: in 1.2.840 the 2 becomes 42, and 840 gets 0
    // added.
    TRY(AppendSubidentifier(arc.before, std::exchange(addend, 0), content));
  } while (arc.found);
  return kOk;
}

bool IsDottedOid(std::string_view text) {
  // The test for a dot also rules out empty text before `front` and `back` are called.
  return text.find_first_not_of(".0123456789") == kNotFound && Contains(text, '.') && !Contains(text, "..") &&
         IsDigit(text.front()) && IsDigit(text.back());
}

}  // namespace tamble
