/*
 * Wraps CNG symmetric keys and the modes that run on them, with CngKey::Crypt as the one path to
 * the platform's encrypt and decrypt calls. A key is opened, given its properties and then
 * imported or generated before a mode uses it. Each mode takes its parameters in Start and works
 * in place. Chained modes carry their own chaining value between calls, GCM does all its work in
 * Finish, and XTS counts data units.
 */
#include "crypto/platform/cng_modes.h"

#include "crypto/cipher/rijndael.h"

namespace tamble {
namespace {

constexpr Status kCngTagMismatch{static_cast<int32_t>(0xC000A002)};  // STATUS_AUTH_TAG_MISMATCH

}  // namespace

Status CngKey::Open(const wchar_t* algorithmName, const wchar_t* implementation) {
  return CngStatus(CngApi::BCryptOpenAlgorithmProvider(algorithm.Receive(), algorithmName, implementation, 0));
}

Status CngKey::Import(ByteView keyBytes) {
  const BCRYPT_KEY_DATA_BLOB_HEADER header = {BCRYPT_KEY_DATA_BLOB_MAGIC, BCRYPT_KEY_DATA_BLOB_VERSION1,
                                              keyBytes.size()};
  TRY(blob.AssignAll({ByteView(reinterpret_cast<const uint8_t*>(&header), sizeof header), keyBytes}));
  ULONG objectLength = 0;
  ULONG written = 0;
  TRY(CngStatus(CngApi::BCryptGetProperty(algorithm.Get(), BCRYPT_OBJECT_LENGTH,
                                          reinterpret_cast<PUCHAR>(&objectLength), sizeof objectLength, &written, 0)));
  // The old key lives in keyObject, so it must be destroyed before that memory is resized.
  key.Close();
  TRY(keyObject.Resize(objectLength));
  return Renew();
}

Status CngKey::Renew() {
  // Receive destroys the old key before the call, so the new one can use the same memory. The
  // bytes come from the blob that Import stored.
  return CngStatus(CngApi::BCryptImportKey(algorithm.Get(), nullptr, BCRYPT_KEY_DATA_BLOB, key.Receive(),
                                           keyObject.Data(), keyObject.Length(), blob.Data(), blob.Length(), 0));
}

Status CngKey::Generate(ByteView keyBytes) {
  // A null key object leaves the memory to CNG. No blob is stored, so Renew cannot rebuild a key
  // made this way.
  return CngStatus(CngApi::BCryptGenerateSymmetricKey(algorithm.Get(), key.Receive(), nullptr, 0,
                                                      InputPointer(keyBytes), keyBytes.size(), 0));
}

Status CngKey::Crypt(bool encrypt, MutableByteView data, MutableByteView iv, void* modeInfo) {
  // An empty GCM message still has to go through, since its tag must be made or checked.
  if (data.empty() && modeInfo == nullptr) return kOk;
  uint8_t nothing = 0;  // A null output would only ask for the size, and succeed without checking a tag.
  uint8_t* bytes = data.empty() ? &nothing : data.data();
  const auto& crypt = encrypt ? CngApi::BCryptEncrypt : CngApi::BCryptDecrypt;
  ULONG produced = 0;
  TRY(CngStatus(
      crypt(key.Get(), bytes, data.size(), modeInfo, iv.data(), iv.size(), bytes, data.size(), &produced, 0)));
  return produced == data.size() ? kOk : kPlatformBadLength;
}

Status CngChainedMode::Start(const MessageSetup& message) {
  // Wine's key carries on with its own chain when it is given the IV that it was given last.
  if (!keyIsFresh) TRY(key->Renew());
  keyIsFresh = true;
  return chain.Assign(message.iv);
}

// The chaining value is kept here, because Windows writes it back to the IV and Wine does not.
Status CngChainedMode::Update(MutableByteView data) {
  keyIsFresh = false;
  ByteBuffer20 iv;
  TRY(iv.Assign(chain));
  // Decryption overwrites the ciphertext in place, so the chain must take it beforehand. When
  // encrypting, the ciphertext exists only afterwards.
  if (!encrypting) ShiftIn(data);
  TRY(key->Crypt(encrypting, data, iv.MutableView()));
  if (encrypting) ShiftIn(data);
  return kOk;
}

Status CngChainedMode::Finish(MutableByteView data, ByteBufferBase& /*tag*/) {
  // With a unit of 16, 20 bytes split into 16 that run directly and a tail of 4. The tail goes
  // through a full block, of which 4 bytes are copied back; in CFB the filler behind them does not
  // affect them.
  const MutableByteView tail = data.last(data.size() % unit);
  TRY(Update(data.first(data.size() - tail.size())));
  if (tail.empty()) return kOk;

  Wiped<AesBlock> filled;
  std::copy(tail.begin(), tail.end(), filled.begin());
  TRY(Update({filled.data(), unit}));
  std::copy_n(filled.begin(), tail.size(), tail.begin());
  return kOk;
}

void CngChainedMode::ShiftIn(ByteView ciphertext) {
  const ByteView newest = ciphertext.last(std::min(ciphertext.size(), chain.Length()));
  // With a 16-byte chain and one new byte, bytes 1 to 15 move to the front and the new byte goes
  // last. With 16 bytes or more, the last 16 replace the whole chain.
  std::rotate(chain.begin(), chain.begin() + newest.size(), chain.end());
  std::copy_backward(newest.begin(), newest.end(), chain.end());
}

Status CngGcmMode::Start(const MessageSetup& message) {
  tagLength = message.tagLength;
  TRY(nonce.Assign(message.iv));
  return aad.Assign(message.aad);
}

Status CngGcmMode::Finish(MutableByteView data, ByteBufferBase& tag) {
  // When encrypting, the tag is output and gets its size here. When decrypting, it is input, and a
  // 12-byte tag where 16 are expected is refused before the platform is called.
  if (encrypting) TRY(tag.ResizeZeroed(tagLength));
  if (tag.Length() != tagLength) return kTagMismatch;
  BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO info = {
      .cbSize = sizeof info,
      .dwInfoVersion = BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO_VERSION,
      .pbNonce = nonce.Data(),
      .cbNonce = nonce.Length(),
      .pbAuthData = aad.IsEmpty() ? nullptr : aad.Data(),
      .cbAuthData = aad.Length(),
      .pbTag = tag.Data(),
      .cbTag = tag.Length(),
  };
  const Status status = key->Crypt(encrypting, data, {}, &info);
  return status == kCngTagMismatch ? kTagMismatch : status;
}

Status CngXtsMode::Start(const MessageSetup& message) {
  unit = message.firstDataUnit;
  unitLength = message.dataUnitLength;
  return key->SetDataUnitLength(unitLength);
}

Status CngXtsMode::Update(MutableByteView data) {
  // XTS cannot process less than one block. Empty data passes, and Crypt then does nothing.
  if (!data.empty() && data.size() < kAesBlockLength) return kPlatformBadLength;
  std::array<uint8_t, sizeof unit> iv;
  StoreLE(unit, iv);
  TRY(key->Crypt(encrypting, data, iv));
  // With units of 512 bytes, 1024 bytes advance the number by 2. A shorter rest adds nothing, so
  // it can only come last.
  unit += data.size() / unitLength;
  return kOk;
}

}  // namespace tamble
