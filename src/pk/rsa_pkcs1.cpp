/*
 * Builds and checks the PKCS #1 v1.5 blocks for signatures and encryption. MakeBlock lays out each
 * block, with FF as padding, which encryption then overwrites with random bytes. Signing sends the
 * block through the private operation; verification undoes a signature with the public one and
 * compares the outcome with a block built afresh. Decryption has to search for the separator
 * instead, and does so without branching on the content.
 */
#include "pk/rsa_pkcs1.h"

#include "crypto/constant_time.h"
#include "framework/table_lookup.h"
#include "pk/rsa_operations.h"

namespace tamble {
namespace {

using namespace std::string_view_literals;

constexpr uint8_t kSignatureBlock = 1;
constexpr uint8_t kEncryptionBlock = 2;
// A block is 00, its type, the padding, 00 and the content.
constexpr size_t kHeaderLength = 2;
constexpr size_t kShortestPadding = 8;
// 2 + 8 + 1 = 11 bytes, so a 256-byte block has room for a message of up to 245.
constexpr size_t kOverhead = kHeaderLength + kShortestPadding + 1;

// The last byte of `prefix` doubles as the hash length that CheckSignable demands.
struct DigestInfo {
  std::string_view hashName;
  std::string_view prefix;
};

constexpr std::string_view kRipemd160Prefix = "\x30\x21\x30\x09\x06\x05\x2B\x24\x03\x02\x01\x05\x00\x04\x14"sv;

// RFC 8017, 9.2.
constexpr DigestInfo kDigestInfos[] = {
    {"SHA1", "\x30\x21\x30\x09\x06\x05\x2B\x0E\x03\x02\x1A\x05\x00\x04\x14"sv},
    {"MD5", "\x30\x20\x30\x0C\x06\x08\x2A\x86\x48\x86\xF7\x0D\x02\x05\x05\x00\x04\x10"sv},
    {"MD2", "\x30\x20\x30\x0C\x06\x08\x2A\x86\x48\x86\xF7\x0D\x02\x02\x05\x00\x04\x10"sv},
    {"SHA256", "\x30\x31\x30\x0D\x06\x09\x60\x86\x48\x01\x65\x03\x04\x02\x01\x05\x00\x04\x20"sv},
    {"SHA384", "\x30\x41\x30\x0D\x06\x09\x60\x86\x48\x01\x65\x03\x04\x02\x02\x05\x00\x04\x30"sv},
    {"SHA512", "\x30\x51\x30\x0D\x06\x09\x60\x86\x48\x01\x65\x03\x04\x02\x03\x05\x00\x04\x40"sv},
    {"SHA224", "\x30\x2D\x30\x0D\x06\x09\x60\x86\x48\x01\x65\x03\x04\x02\x04\x05\x00\x04\x1C"sv},
    {"RIPEMD160", kRipemd160Prefix},
    {"RIPEMD-160", kRipemd160Prefix},
    {"MD5SHA1", "\x24"sv},
    {"RAW", ""sv},
};

// Tells a real DigestInfo from the single length byte of "MD5SHA1" and the empty prefix of "RAW",
// neither of which belongs in a block.
bool IsDigestInfo(ByteView prefix) { return prefix.size() > 1; }

// The NULL stands before the OCTET STRING's tag and length, inside both SEQUENCEs.
Status WithoutNullParameters(ByteView prefix, ByteBuffer& out) {
  constexpr uint8_t kNullLength = 2;
  TRY(out.AssignAll({prefix.first(prefix.size() - 2 - kNullLength), prefix.last(2)}));
  // Offsets 1 and 3 hold the lengths of the outer and the inner SEQUENCE, and both shrink by the
  // two bytes removed. For SHA256, 19 bytes become 17, 0x31 becomes 0x2F and 0x0D becomes 0x0B.
  for (const size_t lengthAt : {1, 3}) out.SetByteAt(lengthAt, prefix[lengthAt] - kNullLength);
  return kOk;
}

// Has to pass before MakeBlock is called for a signature, since it ensures at least 8 bytes of
// padding. An empty prefix, that of "RAW", allows a hash of any length.
Status CheckSignable(const RsaKey& key, ByteView hash, ByteView prefix) {
  if (!prefix.empty() && prefix.back() != hash.size()) return kRsaWrongHashLength;
  if (!key.IsLoaded()) return kRsaNoPublicKey;
  return key.BlockLength() < prefix.size() + hash.size() + kOverhead ? kRsaModulusTooShort : kOk;
}

// A block whose padding is all FF.
Status MakeBlock(const RsaKey& key, uint8_t type, ByteView prefix, ByteView content, ByteBuffer& block) {
  if (!IsDigestInfo(prefix)) prefix = {};
  const uint8_t header[kHeaderLength] = {0, type};
  TRY(block.Assign(header));
  // The caller must have checked that the content fits, or this unsigned subtraction wraps around.
  // For a 256-byte block and SHA256 it gives 256 - 2 - 1 - 19 - 32 = 202.
  TRY(block.AppendRepeated(key.BlockLength() - kHeaderLength - 1 - prefix.size() - content.size(), 0xFF));
  return block.AppendAll({'\0', prefix, content});
}

}  // namespace

Status Pkcs1DigestInfoPrefix(std::string_view hashName, ByteView& prefix) {
  const std::string_view wanted = hashName.empty() ? "SHA1" : hashName;
  const DigestInfo* info =
      FindRowIf(kDigestInfos, [&](const DigestInfo& row) { return EqualsIgnoreCase(row.hashName, wanted); });
  if (info == nullptr) return kRsaNoDigestInfo;
  prefix = AsBytes(info->prefix);
  return kOk;
}

Status RsaPkcs1Sign(const RsaKey& key, ByteView hash, ByteView prefix, ByteBuffer& out) {
  TRY(CheckSignable(key, hash, prefix));
  ByteBuffer block;
  TRY(MakeBlock(key, kSignatureBlock, prefix, hash, block));
  return RsaPrivateBlock(key, block, out);
}

Status RsaPkcs1Verify(const RsaKey& key, ByteView hash, ByteView prefix, ByteView signature, bool checkDigestInfo,
                      bool& valid) {
  valid = false;
  TRY(CheckSignable(key, hash, prefix));
  ByteBuffer block;
  if (const Status status = RsaPublicOp(key, signature, block); status.Failed()) {
    // A signature that is not below the modulus is simply wrong, so it leaves `valid` false
    // without a failure. Other statuses, such as that for a missing public key, are passed on.
    return status == kRsaBadBlock ? kOk : status;
  }

  // The block is compared with what a signer would have made, never parsed.
  ByteBuffer expected;
  TRY(MakeBlock(key, kSignatureBlock, prefix, hash, expected));
  if (IsDigestInfo(prefix) && !checkDigestInfo) {
    const size_t separatorAt = block.Length() - hash.size() - prefix.size() - 1;
    // Copies the separator and the DigestInfo from the signature's block into the expected one, so
    // that these bytes always match. Header, padding and hash are still compared.
    TRY(expected.WriteAt(separatorAt, block.DataAt(separatorAt).first(1 + prefix.size())));
  } else if (IsDigestInfo(prefix) && !block.Equals(expected)) {
    ByteBuffer shortPrefix;
    TRY(WithoutNullParameters(prefix, shortPrefix));
    // The shorter prefix is made up for by two more FF bytes, so the block keeps its length.
    TRY(MakeBlock(key, kSignatureBlock, shortPrefix, hash, expected));
  }
  valid = block.Equals(expected);
  return kOk;
}

Status RsaPkcs1Encrypt(RsaKey& key, ByteView data, ByteBuffer& out) {
  if (data.size() + kOverhead > key.BlockLength()) return kRsaMessageTooLong;
  SecureByteBuffer block;
  TRY(MakeBlock(key, kEncryptionBlock, {}, data, block));
  // Everything between the header and the separator, which is the byte just before the message.
  const auto padding = block.MutableView().first(block.Length() - data.size() - 1).subspan(kHeaderLength);
  TRY(FillRandomFromKeySource(key, padding));
  // A zero in the random padding would be taken for the separator on decryption and cut the
  // padding short.
  ReplaceByte(padding, 0, 1);
  return RsaPublicOp(key, block, out);
}

Status RsaPkcs1Decrypt(const RsaKey& key, ByteView data, size_t expectedLength, ByteBuffer& out) {
  // Also ensures that the header bytes exist and that the last `expectedLength` bytes lie within
  // the block.
  if (key.BlockLength() < kOverhead + expectedLength) return kRsaModulusTooShort;
  SecureByteBuffer decrypted;
  TRY(RsaPrivateBlock(key, data, decrypted));
  const ByteView block = decrypted;

  uint32_t separatorAt = 0;
  // Keeps the index of the first zero byte after the header: once separatorAt is set, the mask is
  // zero for all later bytes. 0 can stand for "none" because the search starts at 2.
  for (uint32_t i = kHeaderLength; i < block.size(); ++i) separatorAt |= i & ct::IsZero(block[i] | separatorAt);

  // Later faults take precedence.
  uint32_t code = ct::IsLess(separatorAt, kHeaderLength + kShortestPadding) & kRsaPaddingTooShort.Code();
  code = ct::Select(ct::IsZero(separatorAt), kRsaNoSeparator.Code(), code);
  code = ct::Select(ct::IsZero(block[0]) & ct::IsEqual(block[1], kEncryptionBlock), code, kRsaBadBlockType.Code());
  if (expectedLength == 0) {
    // Here the outcome decides whether anything is appended. The path for a known length below
    // avoids that.
    TRY(Status(StatusArea::kPublicKey, static_cast<int32_t>(code)));
    return out.Append(block.subspan(separatorAt + 1));
  }
  // The message must fill the block to its end: for 48 bytes in a block of 256 the separator has
  // to be at 207. Any other place counts as no separator and overrides the earlier codes.
  code = ct::Select(ct::IsEqual(separatorAt + 1 + expectedLength, block.size()), code, kRsaNoSeparator.Code());
  // `out` grows by the same amount whatever was found, and CopyIf then replaces the zeros only if
  // the code is zero. A caller that gets a padding fault thus still finds `expectedLength` bytes
  // appended.
  TRY(out.AppendRepeated(expectedLength, 0));
  ct::CopyIf(ct::IsZero(code), out.MutableView().last(expectedLength), block.last(expectedLength));
  return Status(StatusArea::kPublicKey, static_cast<int32_t>(code));
}

}  // namespace tamble
