#include "net/http2/hpack.h"

#include "framework/tokenizer.h"

namespace tamble::Hpack {
namespace {

/// The first byte of a representation: its pattern, and beneath it the prefix of an integer (RFC 7541, 5.2 and 6).
struct Form {
  uint8_t pattern;
  int prefixBits;

  bool Begins(const ByteReader& in) const {
    const std::optional<uint8_t> first = in.PeekByte();
    return first && *first >> prefixBits == pattern >> prefixBits;
  }
  Status Write(size_t number, ByteBufferBase& out) const {
    return EncodeInteger(static_cast<uint32_t>(number), prefixBits, pattern, out);
  }
};

constexpr Form kIndexed{0x80, 7};
constexpr Form kLiteralWithIndexing{0x40, 6};
constexpr Form kSizeUpdate{0x20, 5};
/// A literal that is never to be indexed differs only in a bit above the prefix, and reads the same.
constexpr Form kLiteral{0x00, 4};
constexpr Form kHuffmanString{0x80, 7};
constexpr Form kPlainString{0x00, 7};

/// The index that says that the name follows as a string.
constexpr size_t kNewName = 0;

constexpr uint8_t kMoreFollows = 0x80;
constexpr int kGroupBits = 7;

Status EncodeString(std::string_view text, bool huffman, ByteBufferBase& out) {
  SecureByteBuffer coded;
  TRY(huffman ? HuffmanEncode(AsBytes(text), coded) : coded.AssignString(text));
  TRY((huffman ? kHuffmanString : kPlainString).Write(coded.Length(), out));
  return out.AppendBuffer(coded);
}

bool IsListed(std::string_view name, std::string_view list) {
  for (Tokenizer names(list, ", \t"); const auto listed = names.Next();) {
    if (EqualsIgnoreCase(*listed, name)) return true;
  }
  return false;
}

Status EncodeField(HpackField field, EncodingOptions options, HpackTable& table, ByteBufferBase& out) {
  if (const size_t index = table.Find(field); index != kNotFound) return kIndexed.Write(index, out);
  const bool indexes = !IsListed(field.name, options.namesWithoutIndexing);
  const size_t nameIndex = table.FindName(field.name);
  TRY((indexes ? kLiteralWithIndexing : kLiteral).Write(nameIndex == kNotFound ? kNewName : nameIndex, out));
  if (nameIndex == kNotFound) TRY(EncodeString(field.name, options.huffman, out));
  TRY(EncodeString(field.value, options.huffman, out));
  return indexes ? table.Add(field) : kOk;
}

Status DecodeIndexed(ByteReader& in, const HpackTable& table, HpackEntryList& fields) {
  uint32_t index = 0;
  TRY(DecodeInteger(in, kIndexed.prefixBits, index));
  const auto field = table.At(index);
  return field ? AppendField(*field, fields) : kHttp2CompressionError;
}

Status DecodeLiteral(ByteReader& in, Form form, const HpackTable& table, HpackEntryList& fields) {
  uint32_t index = 0;
  TRY(DecodeInteger(in, form.prefixBits, index));
  const auto named = table.At(index);
  if (!named && index != kNewName) return kHttp2CompressionError;
  HpackEntry* entry = fields.AppendNew();
  if (entry == nullptr) return kOutOfMemory;
  TRY(named ? entry->name.AssignString(named->name) : DecodeString(in, entry->name));
  return DecodeString(in, entry->value);
}

Status DecodeSizeUpdate(ByteReader& in, HpackTable& table, Vector<uint32_t>& updates) {
  uint32_t size = 0;
  TRY(DecodeInteger(in, kSizeUpdate.prefixBits, size));
  if (size > HpackTable::kMaxLimit) return kHttp2CompressionError;
  table.SetLimit(size);
  return updates.Append(size);
}

Status DecodeField(ByteReader& in, HpackTable& table, HpackEntryList& fields) {
  if (kIndexed.Begins(in)) return DecodeIndexed(in, table, fields);
  if (!kLiteralWithIndexing.Begins(in)) return DecodeLiteral(in, kLiteral, table, fields);
  TRY(DecodeLiteral(in, kLiteralWithIndexing, table, fields));
  return table.Add(fields.Last()->Field());
}

Status DecodeRepresentation(ByteReader& in, HpackTable& table, DecodedBlock& out) {
  if (kSizeUpdate.Begins(in)) return DecodeSizeUpdate(in, table, out.sizeUpdates);
  TRY(DecodeField(in, table, out.fields));
  out.listSize += out.fields.Last()->Field().Size();
  return out.listSize > kMaxListSize ? kHttp2ProtocolError : kOk;
}

}  // namespace

Status EncodeInteger(uint32_t value, int prefixBits, uint8_t pattern, ByteBufferBase& out) {
  const uint32_t fullPrefix = (1U << prefixBits) - 1;
  TRY(out.AppendByte(static_cast<uint8_t>(pattern | std::min(value, fullPrefix))));
  if (value < fullPrefix) return kOk;
  for (value -= fullPrefix; value >= kMoreFollows; value >>= kGroupBits) {
    TRY(out.AppendByte(static_cast<uint8_t>(value | kMoreFollows)));
  }
  return out.AppendByte(static_cast<uint8_t>(value));
}

Status DecodeInteger(ByteReader& in, int prefixBits, uint32_t& value) {
  const uint32_t fullPrefix = (1U << prefixBits) - 1;
  uint8_t byte = 0;
  if (in.ReadUInt8(byte).Failed()) return kHttp2CompressionError;
  uint64_t sum = byte & fullPrefix;
  bool more = sum == fullPrefix;
  for (int shift = 0; more; shift += kGroupBits) {
    if (shift >= 32 || in.ReadUInt8(byte).Failed()) return kHttp2CompressionError;
    sum += static_cast<uint64_t>(byte & ~kMoreFollows) << shift;
    more = (byte & kMoreFollows) != 0;
  }
  value = static_cast<uint32_t>(sum);
  return value == sum ? kOk : kHttp2CompressionError;
}

Status DecodeString(ByteReader& in, ByteBufferBase& out) {
  const bool huffman = kHuffmanString.Begins(in);
  uint32_t length = 0;
  TRY(DecodeInteger(in, kPlainString.prefixBits, length));
  ByteView bytes;
  if (in.ReadView(length, bytes).Failed()) return kHttp2CompressionError;
  return huffman ? HuffmanDecode(bytes, out) : out.Append(bytes);
}

Status EncodeHeaderBlock(const HpackEntryList& fields, EncodingOptions options, HpackTable& table,
                         ByteBufferBase& out) {
  // The peer must evict what we evicted, even if the limit has gone up again since (RFC 7541, 4.2).
  if (const auto lowest = table.TakeLowestLimit()) {
    if (*lowest < table.Limit()) TRY(kSizeUpdate.Write(*lowest, out));
    TRY(kSizeUpdate.Write(table.Limit(), out));
  }
  for (const HpackEntry& entry : fields) TRY(EncodeField(entry.Field(), options, table, out));
  return kOk;
}

// A size update may only come before the first field (RFC 7541, 4.2).
Status DecodeHeaderBlock(ByteView block, HpackTable& table, DecodedBlock& out) {
  bool fieldSeen = false;
  for (ByteReader in(block); !in.AtEnd();) {
    const bool isSizeUpdate = kSizeUpdate.Begins(in);
    if (isSizeUpdate && fieldSeen) return kHttp2CompressionError;
    fieldSeen = !isSizeUpdate;
    TRY(DecodeRepresentation(in, table, out));
  }
  return kOk;
}

}  // namespace tamble::Hpack
