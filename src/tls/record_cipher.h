#pragma once

#include "crypto/crypto_component.h"
#include "tls/record.h"
#include "tls/security_params.h"

namespace tamble {

inline constexpr size_t kAeadTagLength = 16;

/// What is wrong with a record that does not open.
enum class RecordFault : uint8_t { kNone, kTooShort, kBadTag, kBadPadding, kBadMac, kNoContentType };

/// The protection of one direction of a connection: its keyed engines and its sequence number.
class RecordCipher {
 public:
  /// Switches protection on, or to new keys, and counts records from 0.
  Status Install(CipherDirection direction, const CipherSuite& newSuite, uint16_t newVersion, const TrafficKeys& keys);
  bool IsActive() const { return suite != nullptr; }
  uint16_t Version() const { return version; }

  /// Appends the protected record, header and all.
  Status Seal(const TlsRecord& record, ByteBuffer& out);
  /// Decrypts into `plaintext`, and points the record's fragment there. TLS 1.3 also uncovers the true type.
  /// After a bad tag the record does not count, and the next may be tried.
  Status Open(TlsRecord& record, ByteBuffer& plaintext, RecordFault& fault);

 private:
  Status SealAead13(const TlsRecord& record, ByteBuffer& out);
  Status SealAead12(const TlsRecord& record, ByteBuffer& out);
  Status SealWithMac(const TlsRecord& record, ByteBuffer& out);
  Status OpenAead13(TlsRecord& record, ByteBuffer& plaintext, RecordFault& fault);
  Status OpenAead12(TlsRecord& record, ByteBuffer& plaintext, RecordFault& fault);
  Status OpenWithMac(TlsRecord& record, ByteBuffer& plaintext, RecordFault& fault);

  Status StartAead(ByteView recordNonce, ByteView additionalData);
  Status DecryptAead(ByteView sealed, ByteBuffer& plaintext, RecordFault& fault);
  /// The sequence number and the header, which MACs and TLS 1.2 tags cover.
  Status PseudoHeader(ContentType type, size_t length, ByteBuffer& out) const;
  Status ComputeMac(ContentType type, ByteView data, ByteBuffer& out);
  Status HashUpTo(size_t hashedLength, size_t longestLength);
  size_t ExplicitIvLength() const { return version >= kTls11 ? suite->BlockLength() : 0; }

  const CipherSuite* suite = nullptr;
  uint16_t version = 0;
  /// Big-endian, as every use wants it.
  std::array<uint8_t, sizeof(uint64_t)> sequence{};
  CryptoComponent cipher;
  CryptoComponent hmac;
  /// SSL 3.0 has no HMAC.
  SecureByteBuffer ssl3MacKey;
  /// The fixed part of an AEAD nonce.
  SecureByteBuffer iv;
};

}  // namespace tamble
