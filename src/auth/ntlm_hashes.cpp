#include "auth/ntlm_hashes.h"

#include <bit>

#include "auth/ntlm_message.h"
#include "crypto/crypto_component.h"
#include "framework/code_page.h"
#include "framework/date_time.h"
#include "framework/platform/system.h"

namespace tamble {
namespace {

constexpr size_t kDesKeyBytes = 7;

/// Seven bits to a byte, each with odd parity.
Status DesKeyFrom7Bytes(ByteView bytes, SecureByteBuffer& key) {
  const uint64_t bits = LoadBE(bytes);
  for (int shift = 49; shift >= 0; shift -= 7) {
    const auto byte = static_cast<uint8_t>(bits >> shift << 1);
    TRY(key.AppendByte(byte | (~std::popcount(byte) & 1)));
  }
  return kOk;
}

Status DesEncryptBlock(ByteView block, ByteView key, ByteBufferBase& out) {
  CryptoComponent holder;
  TRY(holder.CreateCipher(EngineId::kDes, {.key = key, .mode = CipherMode::kEcb}));
  return holder.Cipher()->Encrypt(block, out);
}

/// Encrypts the block under each of `count` keys, which are cut from the secret as if zeros followed it.
Status EncryptUnderEachKey(ByteView block, ByteView secret, size_t count, ByteBufferBase& out) {
  SecureByteBuffer material;
  TRY(material.Assign(secret));
  TRY(material.ResizeZeroed(count * kDesKeyBytes));
  out.Clear();
  for (size_t i = 0; i < count; ++i) {
    SecureByteBuffer key;
    TRY(DesKeyFrom7Bytes(material.View().subspan(i * kDesKeyBytes, kDesKeyBytes), key));
    TRY(DesEncryptBlock(block, key, out));
  }
  return kOk;
}

}  // namespace

Status NtHash(std::string_view password, ByteBufferBase& out) {
  SecureByteBuffer wide;
  TRY(AssignWideFromMultiByte(wide, password, kAnsiCodePage));
  return HashOneShot(EngineId::kMd4, wide, out);
}

Status LmHash(std::string_view password, ByteBufferBase& out) {
  SecureByteBuffer upper;
  TRY(upper.AssignString(password));
  upper.ToUpper();
  return EncryptUnderEachKey(AsBytes("KGS!@#$%"), upper, 2, out);
}

Status DesLResponse(ByteView hash, ByteView challenge, ByteBufferBase& out) {
  return EncryptUnderEachKey(challenge, hash, 3, out);
}

Status NtlmV2Hash(ByteView ntHash, std::string_view user, std::string_view domain, ByteBufferBase& out) {
  ByteBuffer identity, wideDomain;
  TRY(AssignWideFromMultiByte(identity, user, kAnsiCodePage));
  TRY(UpperCaseWide(identity));
  TRY(AssignWideFromMultiByte(wideDomain, domain, kAnsiCodePage));
  TRY(identity.Append(wideDomain));
  return HmacOneShot(EngineId::kHmacMd5, ntHash, identity, out);
}

Status NtlmV2Response(ByteView key, ByteView data, ByteView challenge, ByteBufferBase& out) {
  TRY(out.AssignAll({challenge, data}));
  TRY(HmacOneShot(EngineId::kHmacMd5, key, out.View(), out));
  return out.Append(data);
}

// The time is deliberately our own, even when the server has sent one.
Status NtlmV2Blob(ByteView pairs, ByteView bindings, ByteView clientChallenge, ByteBufferBase& out) {
  constexpr uint64_t kResponseTypes = 0x0101;
  ByteStream blob;
  TRY(blob.WriteUInt64Le(kResponseTypes));
  TRY(blob.WriteUInt64Le(UnixMsToFileTime(UtcNowUnixMs())));
  TRY(blob.WriteBytes(clientChallenge));
  TRY(blob.WriteUInt32Le(0));
  TRY(blob.WriteBytes(pairs));
  if (!bindings.empty()) TRY(ntlm::TargetInfoPair{ntlm::TargetInfoPair::kChannelBindings, bindings}.Write(blob));
  TRY(ntlm::TargetInfoPair().Write(blob));
  TRY(blob.WriteUInt32Le(0));
  return out.Assign(blob.View());
}

}  // namespace tamble
