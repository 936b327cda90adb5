/*
 * Runs AES, triple DES and AES-GCM on CNG keys. SetUp settles the algorithm, block length and mode
 * first, because CheckIv, MakeKey, UseXts and UseMode read those fields. It then builds the key,
 * installs a mode object with the framing that suits it, and starts the first message. Restart
 * keeps that mode object and begins another message with new parameters. CTR, and XTS without the
 * platform's own algorithm, run over a CNG key in ECB mode.
 */
#include "crypto/platform/cng_cipher.h"

#include "crypto/cipher/block_modes.h"
#include "crypto/cipher/des.h"
#include "crypto/cipher/padding.h"
#include "crypto/cipher/xts_mode.h"

namespace tamble {
namespace {

using enum CipherMode;

constexpr Status kCngNotSupported{static_cast<int32_t>(0xC00000BB)};  // STATUS_NOT_SUPPORTED

constexpr bool IsAesKeyLength(size_t length) { return length == 16 || length == 24 || length == 32; }

// Empty for a mode that the platform cannot help with.
std::wstring_view ChainingMode(CipherMode mode) {
  // CTR and XTS map to ECB because the library builds both from the bare block function. The
  // platform's own XTS key does not come through here.
  switch (mode) {
    case kCbc: return BCRYPT_CHAIN_MODE_CBC;
    case kCfb: return BCRYPT_CHAIN_MODE_CFB;
    case kGcm: return BCRYPT_CHAIN_MODE_GCM;
    case kEcb:
    case kCtr:
    case kXts: return BCRYPT_CHAIN_MODE_ECB;
    default: return {};
  }
}

// The platform takes only three-key triple DES, so the first of two keys is repeated.
Status ExpandKey(bool isTripleDes, ByteView given, SecureByteBuffer& key) {
  if (!IsAesKeyLength(given.size()) || (isTripleDes && given.size() > 3 * Des::kKeyLength))
    return kPlatformBadKeyLength;
  TRY(key.Assign(given));
  // A 16-byte key K1 K2 gets its first 24 - 16 = 8 bytes appended and becomes K1 K2 K1. A 24-byte
  // key gets nothing more.
  return isTripleDes ? key.Append(given.first(3 * Des::kKeyLength - given.size())) : kOk;
}

}  // namespace

Status CngCipher::SetUp(EngineId algorithm, const CipherParameters& parameters) {
  isTripleDes = algorithm == EngineId::kTripleDes;
  if (algorithm != EngineId::kAes && algorithm != EngineId::kAesGcm && !isTripleDes) return kPlatformUnavailable;
  if (!CngApi::BCryptOpenAlgorithmProvider || !CngApi::BCryptImportKey) return kPlatformUnavailable;
  blockLength = CipherBlockBits(algorithm) / 8;
  mode = parameters.mode > kDefault ? parameters.mode : algorithm == EngineId::kAesGcm ? kGcm : kCbc;
  CipherSettings settings;
  settings.Read(parameters.settings);

  MessageSetup message{{.iv = parameters.iv, .tagLength = mode == kGcm ? kDefaultTagLength : 0}};
  if (algorithm == EngineId::kAes && mode == kXts) {
    if (!settings.ApplyDataUnits(message)) return kPlatformBadLength;
    TRY(UseXts(parameters.key));
    return Start(message);
  }

  SecureByteBuffer key;
  TRY(ExpandKey(isTripleDes, parameters.key, key));
  // XTS gets this far only with an algorithm other than kAes. It needs its own test, since
  // ChainingMode would let it pass as ECB.
  if (mode == kXts || ChainingMode(mode).empty() || !IsKnownPadding(parameters.padding)) return kPlatformBadMode;
  TRY(CheckIv(parameters.iv));
  TRY(UseMode(key, parameters.padding, mode == kCfb && settings.FeedsBackBytes() ? 1 : blockLength));
  return Start(message);
}

Status CngCipher::Restart(MessageParameters message) {
  if (mode == kGcm) TRY(ResolveTagLength(message.tagLength, kShortestGcmTag));
  TRY(CheckIv(message.iv));
  return Start({message});
}

Status CngCipher::CheckIv(ByteView iv) const {
  // CngXtsMode derives its tweak from the data unit number and ECB has no chain, so neither
  // demands an IV length.
  if (mode == kEcb || mode == kXts) return kOk;
  return (mode == kGcm ? iv.size() <= kAesBlockLength : iv.size() == blockLength) ? kOk : kPlatformBadLength;
}

Status CngCipher::MakeKey(ByteView keyBytes, size_t feedbackLength, std::unique_ptr<CngKey>& key) const {
  key = MakeUnique<CngKey>(blockLength);
  if (!key) return kOutOfMemory;
  TRY(key->Open(isTripleDes ? BCRYPT_3DES_ALGORITHM : BCRYPT_AES_ALGORITHM,
                mode == kGcm ? MS_PRIMITIVE_PROVIDER : nullptr));
  // A CNG key takes over the chaining mode and feedback length of its algorithm handle when it is
  // made, so both must be set before Import.
  TRY(key->SetChainingMode(ChainingMode(mode)));
  if (mode == kCfb) {
    // A platform that does not know the property feeds back single bytes.
    const Status status = key->SetFeedbackLength(feedbackLength);
    if (status != kCngNotSupported) TRY(status);
    // Feedback of 16 bytes fails here instead of running as single-byte CFB, which would give
    // different ciphertext.
    if (status == kCngNotSupported && feedbackLength != 1) return kPlatformUnavailable;
  }
  return key->Import(keyBytes);
}

Status CngCipher::UseXts(ByteView keyBytes) {
  const size_t half = keyBytes.size() / 2;
  // The key is two AES keys of equal size in a row, so 32, 48 and 64 bytes pass.
  if (keyBytes.size() % 2 != 0 || !IsAesKeyLength(half)) return kBadCipherKeyLength;
  framing.partUnit = kAesBlockLength;

  auto dataKey = MakeUnique<CngKey>(blockLength);
  if (!dataKey) return kOutOfMemory;
  if (dataKey->Open(L"XTS-AES").Ok()) {
    TRY(dataKey->Generate(keyBytes));
    return Use<CngXtsMode>(std::move(dataKey));
  }
  std::unique_ptr<CngKey> tweakKey;
  // MakeKey replaces the key object whose algorithm did not open. The first half encrypts data,
  // the second the tweak.
  TRY(MakeKey(keyBytes.first(half), blockLength, dataKey));
  TRY(MakeKey(keyBytes.last(half), blockLength, tweakKey));
  return Use<XtsMode>(std::move(dataKey), std::move(tweakKey));
}

Status CngCipher::UseMode(ByteView keyBytes, CipherPadding padding, size_t feedbackLength) {
  std::unique_ptr<CngKey> key;
  TRY(MakeKey(keyBytes, feedbackLength, key));
  if (mode == kGcm) {
    // CngGcmMode refuses data in Update, so everything is held back for Finish.
    framing = {.heldBack = kMaxSize, .authenticates = true};
    return Use<CngGcmMode>(std::move(key));
  }

  const bool pads = AddsBytes(padding);
  const size_t unit = mode == kCtr ? 1 : feedbackLength;
  // Padding fills a whole block, so AES in CFB with one-byte feedback has a partUnit of 16 when it
  // encrypts with padding, but 1 when it decrypts. Unpadded CFB may end at any byte, hence its
  // finalUnit of 1.
  framing = {
      .partUnit = pads && direction == CipherDirection::kEncrypt ? blockLength : unit,
      .refusesRest = mode != kCtr,
      .finalUnit = mode == kCfb && !pads ? 1 : unit,
      .padding = padding,
      .blockLength = blockLength,
  };
  if (mode == kEcb) return Use<EcbMode>(std::move(key));
  if (mode == kCtr) return Use<CtrMode>(std::move(key));
  return Use<CngChainedMode>(std::move(key), unit);
}

}  // namespace tamble
