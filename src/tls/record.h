#pragma once

#include <array>

#include "framework/byte_reader.h"
#include "tls/protocol.h"

namespace tamble {

/// A record without its length field. The fragment is ciphertext or plaintext, as the context says.
struct TlsRecord {
  ContentType type{};
  uint16_t version = 0;
  ByteView fragment;
};

/// kNotEnoughData until the whole record is there.
inline Status ReadRecord(ByteReader& in, TlsRecord& record) {
  TRY(in.ReadUInt8(record.type));
  TRY(in.ReadUInt16(record.version));
  return in.ReadVector16(record.fragment);
}

constexpr std::array<uint8_t, kRecordHeaderLength> RecordHeader(ContentType type, uint16_t version, size_t length) {
  return {static_cast<uint8_t>(type), static_cast<uint8_t>(version >> 8), static_cast<uint8_t>(version),
          static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
}

inline Status AppendRecord(const TlsRecord& record, ByteBuffer& out) {
  return out.AppendAll({RecordHeader(record.type, record.version, record.fragment.size()), record.fragment});
}

}  // namespace tamble
