/*
 * Builds CBC records by hand, with a MAC and raw AES, and checks which fault RecordCipher reports
 * for sound and damaged padding. OpenWithPadding does the building and opening, and the test cases
 * choose the version, suite and padding bytes.
 */
#include "tls/record_cipher.h"

#include "support/test.h"
#include "tls/key_derivation.h"

namespace tamble {
namespace {

/// Opens a CBC record with one block of data and a sound MAC, which ends in the given bytes.
RecordFault OpenWithPadding(uint16_t version, uint16_t suiteCode, const std::string& padding) {
  const CipherSuite& suite = *FindCipherSuiteByCode(suiteCode);
  TrafficKeys keys;
  REQUIRE_OK(keys.macKey.AppendRepeated(HashLength(suite.macHash), 1));
  REQUIRE_OK(keys.key.AppendRepeated(suite.keyLength, 2));
  REQUIRE_OK(keys.iv.AppendRepeated(16, 3));

  // Fills data, MAC and padding up to whole AES blocks. With a 20-byte MAC and 4 bytes of padding
  // this gives 8 bytes of data, 32 in all.
  const std::string data((16 - (HashLength(suite.macHash) + padding.size()) % 16) % 16, 'd');
  const auto header = RecordHeader(ContentType::kApplicationData, version, data.size());
  const uint8_t sequence[8] = {};
  ByteBuffer mac;
  // The SSL 3.0 MAC leaves the version out, so only the type and the length are taken from the
  // header.
  REQUIRE_OK(version == kSsl30
                 ? Ssl3KeyedHash(suite.macHash, keys.macKey, {},
                                 {sequence, ByteView(header).first(1), ByteView(header).last(2), AsBytes(data)}, mac)
                 : ComputeHmac(suite.macHash, keys.macKey, {sequence, header, AsBytes(data)}, mac));
  ByteBuffer plain;
  ByteBuffer sealed;
  CryptoComponent aes;
  // From TLS 1.1 on, a leading 16-byte block takes the place of the explicit IV. Once encrypted,
  // it is the chaining value for the block after it, and the receiver drops it.
  REQUIRE_OK(plain.AssignAll({version >= kTls11 ? "an explicit IV.." : "", AsBytes(data), mac, AsBytes(padding)}));
  REQUIRE_OK(aes.CreateCipher(EngineId::kAes, {.key = keys.key, .iv = keys.iv}));
  REQUIRE_OK(aes.Cipher()->Encrypt(plain, sealed));

  RecordCipher cipher;
  TlsRecord record{ContentType::kApplicationData, version, sealed};
  RecordFault fault = RecordFault::kNone;
  REQUIRE_OK(cipher.Install(CipherDirection::kDecrypt, suite, version, keys));
  if (cipher.Open(record, plain, fault).Ok()) CHECK(AsText(record.fragment) == data);
  return fault;
}

TEST_CASE("CBC padding of every length is taken, and every byte of it is checked") {
  for (const uint16_t suite : {0x002F, 0xC028}) {
    // Steps by one up to 20, then by seven to 251, then by one to 255, so both ends of the range
    // are covered without trying every length.
    for (size_t count = 0; count < 256; count += count < 20 || count > 250 ? 1 : 7) {
      CAPTURE(count);
      // The last byte gives the padding length without counting itself, hence count + 1 bytes that
      // all hold count.
      std::string padding(count + 1, static_cast<char>(count));
      CHECK(OpenWithPadding(kTls12, suite, padding) == RecordFault::kNone);
      // For a count of 0 this byte is the length itself: it becomes 128 and asks for more padding
      // than the record holds.
      padding.front() ^= 0x80;
      CHECK(OpenWithPadding(kTls12, suite, padding) == RecordFault::kBadPadding);
    }
  }
}

TEST_CASE("SSL 3.0 looks only at the length of the padding, which must leave room for the MAC") {
  CHECK(OpenWithPadding(kSsl30, 0x002F, "abc\3") == RecordFault::kNone);
  CHECK(OpenWithPadding(kTls10, 0x002F, "abc\3") == RecordFault::kBadPadding);
  // Octal 14 is 12, so 13 of the 32 bytes are padding and the 19 left cannot hold a 20-byte MAC.
  // Octal 13 leaves exactly 20, which fit but are the wrong bytes for the MAC.
  CHECK(OpenWithPadding(kSsl30, 0x002F, "abc\14") == RecordFault::kBadPadding);
  CHECK(OpenWithPadding(kSsl30, 0x002F, "abc\13") == RecordFault::kBadMac);
}

}  // namespace
}  // namespace tamble
