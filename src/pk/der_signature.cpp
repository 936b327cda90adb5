#include "pk/der_signature.h"

#include "framework/byte_reader.h"
#include "pk/number_bytes.h"
#include "pk/pk_status.h"

namespace tamble {
namespace {

constexpr uint8_t kSequenceTag = 0x30;
constexpr uint8_t kIntegerTag = 0x02;
// A first length byte of this value or more counts the length bytes that follow it.
constexpr uint8_t kLongForm = 0x80;
constexpr uint8_t kSignBit = 0x80;

bool ReadsTag(ByteReader& in, uint8_t expected) {
  uint8_t tag = 0;
  return in.ReadUInt8(tag).Ok() && tag == expected;
}

bool ReadSequenceLength(ByteReader& in, size_t mostLengthBytes, size_t& length) {
  uint8_t first = 0;
  if (!ReadsTag(in, kSequenceTag) || in.ReadUInt8(first).Failed()) return false;
  length = first;
  if (first >= kLongForm) {
    const size_t count = first - kLongForm;
    ByteView digits;
    if (count == 0 || count > mostLengthBytes || in.ReadView(count, digits).Failed()) return false;
    length = static_cast<size_t>(LoadBE(digits));
  }
  return length <= in.Remaining();
}

bool ReadInteger(ByteReader& in, ByteView& content) {
  return ReadsTag(in, kIntegerTag) && in.ReadVector8(content).Ok() && content.size() < kLongForm;
}

bool Parse(ByteView signature, size_t mostLengthBytes, SignaturePair& pair) {
  ByteReader in(signature);
  size_t length = 0;
  if (!ReadSequenceLength(in, mostLengthBytes, length)) return false;
  const size_t end = in.Position() + length;
  if (!ReadInteger(in, pair.r) || !ReadInteger(in, pair.s)) return false;
  pair.fillsSequence = in.Position() == end;
  return true;
}

Status AppendInteger(ByteView number, ByteBufferBase& out) {
  ByteBuffer content;
  TRY(content.Assign(number));
  TRY(NormalizeDerInteger(content));
  if (content.Length() >= kLongForm) return kSignatureValueTooLong;
  TRY(out.AppendByte(kIntegerTag));
  TRY(out.AppendByte(static_cast<uint8_t>(content.Length())));
  return out.Append(content);
}

Status AppendRawValue(ByteView content, size_t size, ByteBufferBase& out) {
  if (!content.empty() && content[0] == 0) content = content.subspan(1);
  // A second zero byte may be dropped only where it does not guard a sign bit.
  if (content.size() > size && size > 0 && content.last(size)[0] >= kSignBit) return kSignatureValueTooLong;
  return AppendFixedWidth(content, size, kSignatureValueTooLong, out);
}

}  // namespace

bool ParseDerSignature(ByteView signature, SignaturePair& pair) { return Parse(signature, 4, pair); }

bool IsDerEcdsaSignature(ByteView signature) {
  SignaturePair pair;
  return Parse(signature, 1, pair);
}

bool IsDerSignatureShape(ByteView signature) {
  SignaturePair pair;
  return Parse(signature, 0, pair);
}

bool ReadDsaSignature(ByteView signature, SignaturePair& pair) {
  if (IsDerSignatureShape(signature)) return ParseDerSignature(signature, pair) && pair.fillsSequence;
  pair = {signature.first(signature.size() / 2), signature.subspan(signature.size() / 2)};
  return true;
}

Status NormalizeDerInteger(ByteBufferBase& value) {
  const ByteView digits = SignificantBytes(value);
  const bool needsZero = digits.empty() || digits[0] >= kSignBit;
  if (value.IsEmpty()) return value.AppendByte(0);
  return FitLength(value, digits.size() + (needsZero ? 1 : 0));
}

Status EncodeDerSignature(ByteView r, ByteView s, ByteBufferBase& out) {
  ByteBuffer content;
  TRY(AppendInteger(r, content));
  TRY(AppendInteger(s, content));
  if (content.Length() > UINT8_MAX) return kSignatureValueTooLong;
  TRY(out.AppendByte(kSequenceTag));
  if (content.Length() >= kLongForm) TRY(out.AppendByte(kLongForm + 1));
  TRY(out.AppendByte(static_cast<uint8_t>(content.Length())));
  return out.Append(content);
}

Status SignatureRawToDer(ByteView raw, ByteBufferBase& out) {
  const size_t half = raw.size() / 2;
  return EncodeDerSignature(raw.first(half), raw.subspan(half, half), out);
}

Status SignatureDerToRaw(ByteView signature, size_t size, ByteBufferBase& out) {
  SignaturePair pair;
  if (!Parse(signature, 1, pair) || !pair.fillsSequence) return out.Assign(signature);
  ByteBuffer raw;
  TRY(AppendRawValue(pair.r, size, raw));
  TRY(AppendRawValue(pair.s, size, raw));
  return out.Assign(raw);
}

}  // namespace tamble
