#pragma once

// Header compression (RFC 7541). Whatever is malformed fails with kHttp2CompressionError, and after any failure the
// table is out of step with the peer's. Output is appended.

#include "framework/byte_reader.h"
#include "net/http2/hpack_table.h"
#include "net/http2/http2_status.h"

namespace tamble::Hpack {

/// `pattern` gives the bits of the first byte above the prefix.
Status EncodeInteger(uint32_t value, int prefixBits, uint8_t pattern, ByteBufferBase& out);
Status DecodeInteger(ByteReader& in, int prefixBits, uint32_t& value);

Status HuffmanEncode(ByteView text, ByteBufferBase& out);
Status HuffmanDecode(ByteView bytes, ByteBufferBase& out);
Status DecodeString(ByteReader& in, ByteBufferBase& out);

struct EncodingOptions {
  bool huffman = true;
  /// Names, separated by commas, whose fields stay out of the table.
  std::string_view namesWithoutIndexing{};
};

/// Begins with the size updates that a change of the table's limit calls for.
Status EncodeHeaderBlock(const HpackEntryList& fields, EncodingOptions options, HpackTable& table, ByteBufferBase& out);

/// One byte of a block can stand for a field of four kilobytes, so the block's own length bounds nothing.
inline constexpr size_t kMaxListSize = 256 * 1024;

struct DecodedBlock {
  HpackEntryList fields;
  /// The sum of the fields' sizes.
  size_t listSize = 0;
  Vector<uint32_t> sizeUpdates;
};

/// Gives up with kHttp2ProtocolError once `listSize` is above kMaxListSize.
Status DecodeHeaderBlock(ByteView block, HpackTable& table, DecodedBlock& out);

}  // namespace tamble::Hpack
