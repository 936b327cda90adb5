#include "tls/record_cipher.h"

#include "crypto/constant_time.h"
#include "crypto/random.h"
#include "tls/key_derivation.h"
#include "tls/tls_status.h"

namespace tamble {
namespace {

constexpr size_t kAeadNonceLength = 12;
constexpr size_t kExplicitNonceLength = 8;
/// The most that can follow a CBC record's MAC: 255 bytes of padding and their count.
constexpr uint32_t kMaxPaddingTotal = 256;

void Increment(MutableByteView number) { StoreBE(LoadBE(number) + 1, number); }

Status Fail(RecordFault kind, RecordFault& fault) {
  fault = kind;
  return kTlsBadRecord;
}

/// Whether a decrypted CBC record ends in sound padding that leaves room for a MAC, as a mask. SSL 3.0 leaves the
/// padding's content open. The work does not depend on the bytes.
uint32_t CheckPadding(ByteView body, uint32_t macLength, bool checkContent) {
  const uint32_t count = body.back();
  uint32_t good = ct::IsLess(count + macLength, body.size());
  const uint32_t reach = checkContent ? std::min<uint32_t>(kMaxPaddingTotal, body.size()) : 0;
  for (uint32_t i = 0; i < reach; ++i) good &= ct::IsLess(count, i) | ct::IsEqual(body[body.size() - 1 - i], count);
  return good;
}

/// Whether `mac` stands at the secret `offset`, as a mask. It reads every place where it could stand.
uint32_t HoldsMacAt(ByteView body, uint32_t offset, uint32_t maxPadding, ByteView mac) {
  const uint32_t last = body.size() - mac.size();
  uint8_t found[kMaxTlsHashLength] = {};
  const MutableByteView received(found, mac.size());
  for (uint32_t at = last - std::min(last, maxPadding); at <= last; ++at) {
    ct::CopyIf(ct::IsEqual(at, offset), received, body.subspan(at, mac.size()));
  }
  return ct::IsEqual(received, mac);
}

}  // namespace

Status RecordCipher::Install(CipherDirection direction, const CipherSuite& newSuite, uint16_t newVersion,
                             const TrafficKeys& keys) {
  suite = &newSuite;
  version = newVersion;
  sequence = {};
  // An AEAD cipher gets its true nonce with each record.
  static constexpr uint8_t kNoNonceYet[kAeadNonceLength] = {};
  const ByteView firstIv = suite->IsAead() ? kNoNonceYet : keys.iv.View();
  TRY(cipher.CreateCipherByName(suite->CipherName(), {.key = keys.key, .iv = firstIv, .direction = direction}));
  if (suite->IsAead()) return iv.Assign(keys.iv);
  return version == kSsl30 ? ssl3MacKey.Assign(keys.macKey) : CreateTlsHmac(suite->macHash, keys.macKey, hmac);
}

Status RecordCipher::Seal(const TlsRecord& record, ByteBuffer& out) {
  if (suite->IsAead()) {
    TRY(version == kTls13 ? SealAead13(record, out) : SealAead12(record, out));
  } else {
    TRY(SealWithMac(record, out));
  }
  Increment(sequence);
  return kOk;
}

Status RecordCipher::Open(TlsRecord& record, ByteBuffer& plaintext, RecordFault& fault) {
  plaintext.Clear();
  if (suite->IsAead()) {
    TRY(version == kTls13 ? OpenAead13(record, plaintext, fault) : OpenAead12(record, plaintext, fault));
  } else {
    TRY(OpenWithMac(record, plaintext, fault));
  }
  Increment(sequence);
  return kOk;
}

// AEAD suites. Both versions XOR eight bytes into the end of the nonce; TLS 1.2 just has no IV there.

Status RecordCipher::StartAead(ByteView recordNonce, ByteView additionalData) {
  uint8_t nonce[kAeadNonceLength] = {};
  XorBytes(nonce, iv);
  XorBytes(MutableByteView(nonce).last(kExplicitNonceLength), recordNonce);
  return cipher.RekeyCipher({.iv = nonce, .tagLength = kAeadTagLength, .aad = additionalData});
}

Status RecordCipher::DecryptAead(ByteView sealed, ByteBuffer& plaintext, RecordFault& fault) {
  const Status opened = cipher.Cipher()->DecryptFinalWithTag(sealed, plaintext);
  if (opened.Failed() && opened != kOutOfMemory) fault = RecordFault::kBadTag;
  return opened;
}

Status RecordCipher::SealAead13(const TlsRecord& record, ByteBuffer& out) {
  ByteBuffer inner;
  TRY(inner.AppendAll({record.fragment, static_cast<char>(record.type)}));
  const auto header = RecordHeader(ContentType::kApplicationData, kTls12, inner.Length() + kAeadTagLength);
  TRY(StartAead(sequence, header));
  TRY(out.Append(header));
  return cipher.Cipher()->EncryptFinalWithTag(inner, out);
}

Status RecordCipher::OpenAead13(TlsRecord& record, ByteBuffer& plaintext, RecordFault& fault) {
  if (record.fragment.size() <= kAeadTagLength) return Fail(RecordFault::kTooShort, fault);
  TRY(StartAead(sequence, RecordHeader(record.type, record.version, record.fragment.size())));
  TRY(DecryptAead(record.fragment, plaintext, fault));

  const size_t typeAt = plaintext.Text().find_last_not_of('\0');
  if (typeAt == kNotFound) return Fail(RecordFault::kNoContentType, fault);
  record.type = ContentType{plaintext.View()[typeAt]};
  record.fragment = plaintext.View().first(typeAt);
  return kOk;
}

Status RecordCipher::SealAead12(const TlsRecord& record, ByteBuffer& out) {
  const size_t length = record.fragment.size();
  ByteBuffer additionalData;
  TRY(PseudoHeader(record.type, length, additionalData));
  TRY(StartAead(sequence, additionalData));
  TRY(out.AppendAll({RecordHeader(record.type, version, kExplicitNonceLength + length + kAeadTagLength), sequence}));
  return cipher.Cipher()->EncryptFinalWithTag(record.fragment, out);
}

Status RecordCipher::OpenAead12(TlsRecord& record, ByteBuffer& plaintext, RecordFault& fault) {
  ByteReader in(record.fragment);
  ByteView explicitNonce;
  if (in.ReadView(kExplicitNonceLength, explicitNonce).Failed() || in.Remaining() < kAeadTagLength) {
    return Fail(RecordFault::kTooShort, fault);
  }
  ByteBuffer additionalData;
  TRY(PseudoHeader(record.type, in.Remaining() - kAeadTagLength, additionalData));
  TRY(StartAead(explicitNonce, additionalData));
  TRY(DecryptAead(in.Rest(), plaintext, fault));
  record.fragment = plaintext;
  return kOk;
}

// CBC and RC4 suites. The cipher runs on from record to record, so an explicit IV is just a random first block.

Status RecordCipher::PseudoHeader(ContentType type, size_t length, ByteBuffer& out) const {
  const auto header = RecordHeader(type, version, length);
  if (version > kSsl30) return out.AssignAll({sequence, header});
  return out.AssignAll({sequence, static_cast<char>(type), ByteView(header).last(sizeof(uint16_t))});
}

Status RecordCipher::ComputeMac(ContentType type, ByteView data, ByteBuffer& out) {
  TRY(PseudoHeader(type, data.size(), out));
  if (version == kSsl30) return Ssl3KeyedHash(suite->macHash, ssl3MacKey, {}, {out, data}, out);
  TRY(hmac.ResetEngine());
  return ComputeHmac(*hmac.Hmac(), {out, data}, out);
}

Status RecordCipher::SealWithMac(const TlsRecord& record, ByteBuffer& out) {
  ByteBuffer mac;
  TRY(ComputeMac(record.type, record.fragment, mac));
  ByteBuffer inner;
  TRY(inner.Resize(ExplicitIvLength()));
  if (!inner.IsEmpty()) TRY(FillRandom(inner.MutableView()));
  TRY(inner.AppendAll({record.fragment, mac}));
  if (const size_t block = suite->BlockLength(); block != 0) {
    const size_t total = block - inner.Length() % block;
    TRY(inner.AppendRepeated(total, total - 1));
  }
  TRY(out.Append(RecordHeader(record.type, version, inner.Length())));
  return cipher.Cipher()->Encrypt(inner, out, false);
}

/// Runs the hash for as many more blocks as the longest possible data would have needed, so that the time of a MAC does
/// not tell the length of the padding.
Status RecordCipher::HashUpTo(size_t hashedLength, size_t longestLength) {
  constexpr size_t kPseudoHeaderLength = sizeof(uint64_t) + kRecordHeaderLength;
  static constexpr uint8_t kFiller[2 * kMaxPaddingTotal] = {};
  const bool isWide = suite->macHash == TlsHash::kSha384;
  const unsigned blockShift = isWide ? 7 : 6;
  const size_t overhead = kPseudoHeaderLength + (isWide ? 16 : 8);  // The hash appends the length of its input.
  const size_t blocks = ((longestLength + overhead) >> blockShift) - ((hashedLength + overhead) >> blockShift);
  return hmac.Hmac()->Update({kFiller, (blocks + 1) << blockShift}, false);
}

Status RecordCipher::OpenWithMac(TlsRecord& record, ByteBuffer& plaintext, RecordFault& fault) {
  const size_t block = suite->BlockLength();
  const bool isPadded = block != 0;
  const uint32_t macLength = HashLength(suite->macHash);
  const size_t length = record.fragment.size();
  if (length < ExplicitIvLength() + macLength + isPadded || (isPadded && length % block != 0)) {
    return Fail(isPadded ? RecordFault::kBadPadding : RecordFault::kBadMac, fault);
  }
  TRY(cipher.Cipher()->Decrypt(record.fragment, plaintext, false));
  const ByteView body = plaintext.DataAt(ExplicitIvLength());

  // From here to the verdict, nothing may depend on the padding but the length of the data (RFC 5246, 6.2.3.2).
  const uint32_t longestData = body.size() - macLength - isPadded;
  const uint32_t goodPadding = isPadded ? CheckPadding(body, macLength, version > kSsl30) : ~0U;
  const uint32_t dataLength = longestData - (isPadded ? body.back() & goodPadding : 0);
  ByteBuffer mac;
  TRY(ComputeMac(record.type, body.first(dataLength), mac));
  if (isPadded && version > kSsl30) TRY(HashUpTo(dataLength, longestData));

  if ((goodPadding & HoldsMacAt(body, dataLength, isPadded ? kMaxPaddingTotal : 0, mac)) == 0) {
    const auto kind = ct::Select(goodPadding, static_cast<uint32_t>(RecordFault::kBadMac),
                                 static_cast<uint32_t>(RecordFault::kBadPadding));
    return Fail(static_cast<RecordFault>(kind), fault);
  }
  record.fragment = body.first(dataLength);
  return kOk;
}

}  // namespace tamble
