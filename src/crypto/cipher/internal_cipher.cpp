/*
 * Turns an algorithm, a mode and a key into a keyed MessageCipher, together with the framing that
 * cuts and pads its pieces. SetUp finds the algorithm's row in kRules, settles mode, IV and
 * settings in that order, and builds the cipher through UseBlockMode, UseStream or UseXts before
 * it starts a message. Restart begins another message with a new IV and AAD and leaves the key
 * alone. Both work on members that outlive the call, so what one leaves behind is used by the
 * next. Restart reads `rules` unchecked, so a SetUp that found its algorithm has to come first.
 */
#include "crypto/cipher/internal_cipher.h"

#include "crypto/cipher/aes_gcm.h"
#include "crypto/cipher/aes_ocb.h"
#include "crypto/cipher/block_modes.h"
#include "crypto/cipher/blowfish.h"
#include "crypto/cipher/cast5.h"
#include "crypto/cipher/chacha20_poly1305.h"
#include "crypto/cipher/des.h"
#include "crypto/cipher/idea.h"
#include "crypto/cipher/padding.h"
#include "crypto/cipher/rc2.h"
#include "crypto/cipher/rc4.h"
#include "crypto/cipher/salsa20.h"
#include "crypto/cipher/tea.h"
#include "crypto/cipher/twofish.h"
#include "crypto/cipher/xts_mode.h"
#include "framework/table_lookup.h"

namespace tamble {

// One row of kRules: what an algorithm accepts, and the mode that it gets when the caller names
// none.
struct CipherRules {
  /// The sizes from `least` to `most` bits that are a multiple of `step`.
  struct Bits {
    int64_t least;
    int64_t most;
    int64_t step = 1;

    // The step counts from 0, not from `least`: {128, 256, 64} admits 128, 192 and 256.
    bool Admit(int64_t bits) const { return bits >= least && bits <= most && bits % step == 0; }
    bool AdmitLengthOf(ByteView bytes) const { return Admit(8 * static_cast<int64_t>(bytes.size())); }
  };

  EngineId id;
  Bits key;
  /// For the `BlockSize` setting, and for the IV of a block cipher.
  Bits block;
  /// kDefault keeps the mode of the Init before.
  CipherMode defaultMode = CipherMode::kCbc;
  // Used by the Start in SetUp; a Restart brings its own tag length.
  int32_t defaultTagLength = 0;

  // A row that names no default mode is a block cipher, because the field is then CBC. kAesGcm
  // names kGcm and so counts as a stream here.
  bool IsBlockCipher() const { return defaultMode == CipherMode::kCbc; }
};

namespace {

using enum EngineId;
using Bits = CipherRules::Bits;

constexpr Bits kAesKey = {128, 256, 64};
constexpr Bits k64 = {64, 64};
constexpr Bits k128 = {128, 128};
constexpr Bits k256 = {256, 256};
// Leaves the `BlockSize` setting unrestricted for stream ciphers, yet within int32_t, which is
// what `blockBits` can hold.
constexpr Bits kAny = {INT32_MIN, INT32_MAX};
constexpr Bits kZero = {0, 0};

// No row admits an empty key. Rc4 depends on that, as it divides by the key length, and its upper
// bound of 2048 bits is the 256 bytes of its permutation.
constexpr CipherRules kRules[] = {
    {kAes, kAesKey, k128},
    {kDes, k64, k64},
    {kTripleDes, {128, 192, 64}, k64},
    {kCast5, {40, 128}, k64},
    {kBlowfish, {32, 448}, k64},
    {kTwofish, {128, 256}, k128},
    {kIdea, k128, k64},
    {kRc2, {8, 128}, k64},
    {kTea, k128, k64},
    {kXtea, k128, k64},
    {kXxtea, k128, {64, INT32_MAX, 32}},
    {kRijndael, kAesKey, {128, 256, 64}},
    {kRc4, {8, 2048}, kAny, CipherMode::kDefault},
    {kChaCha20, k256, kAny, CipherMode::kDefault},
    {kSalsa20, {128, 256, 128}, kAny, CipherMode::kDefault},
    {kAesGcm, kAesKey, kZero, CipherMode::kGcm, 12},
    {kAesOcb, kAesKey, kZero, CipherMode::kDefault, 12},
    {kChaCha20Poly1305, k256, kZero, CipherMode::kDefault, 16},
};

const CipherRules* FindRules(EngineId id) { return FindRow(kRules, &CipherRules::id, id); }

// Stands for a mode that the algorithm does not have, which Init accepts and processing refuses.
class RefusedMode final : public MessageCipher {
 public:
  RefusedMode(CipherDirection direction, Status refusal) : MessageCipher(direction), refusal(refusal) {}

  Status Start(const MessageSetup&) override { return kOk; }
  // The inherited Finish calls this too, so the last piece is refused as well.
  Status Update(MutableByteView) override { return refusal; }

 private:
  const Status refusal;
};

}  // namespace

Status InternalCipher::SetUp(EngineId algorithm, const CipherParameters& parameters) {
  rules = FindRules(algorithm);
  if (rules == nullptr) return kUnknownAlgorithm;
  blockBits = CipherBlockBits(algorithm);
  // The mode comes first because SetIv goes by it. The settings come before the cipher is built,
  // since they supply the block size and the round counts.
  TRY(SelectMode(parameters));
  if (!rules->key.AdmitLengthOf(parameters.key)) return kBadCipherKeyLength;
  if (!parameters.iv.empty()) TRY(SetIv(parameters.iv));
  TRY(ApplySettings(parameters.settings));

  // The message views the members, not the caller's bytes. SetUp never assigns `aad`, so it is
  // still that of the last Restart.
  MessageSetup message{{.iv = iv, .tagLength = rules->defaultTagLength, .aad = aad}};
  if (mode == CipherMode::kXts) {
    if (!settings.ApplyDataUnits(message)) return kBadIvLength;
    TRY(UseXts(parameters.key));
  } else {
    TRY(rules->IsBlockCipher() ? UseBlockMode(parameters.key, parameters.padding) : UseStream(parameters.key));
  }
  return Start(message);
}

Status InternalCipher::Restart(MessageParameters message) {
  // Only these two algorithms have their tag length resolved here; for the others it reaches Start
  // as it was given.
  if (rules->id == kAesGcm) TRY(ResolveTagLength(message.tagLength, kShortestGcmTag));
  if (rules->id == kAesOcb) TRY(ResolveTagLength(message.tagLength, 1));
  TRY(SetIv(message.iv));
  TRY(aad.Assign(message.aad));
  // In ECB SetIv may have stored nothing, and then this is the IV from before.
  message.iv = iv;
  // The data unit fields take their defaults here, 0 and 512, as only SetUp reads them from the
  // settings.
  return Start({message});
}

Status InternalCipher::SelectMode(const CipherParameters& parameters) {
  const CipherMode wanted = parameters.mode > CipherMode::kDefault ? parameters.mode : rules->defaultMode;
  // Rows with kDefault have no GCM form and fail at once. Other modes that do not fit pass here
  // and end in a RefusedMode, or are ignored by a stream cipher.
  if (wanted == CipherMode::kGcm && rules->defaultMode == CipherMode::kDefault) return kBadCipherMode;
  if (!IsKnownPadding(parameters.padding)) return kBadCipherMode;
  if (wanted != CipherMode::kDefault) mode = wanted;
  return kOk;
}

Status InternalCipher::SetIv(ByteView newIv) {
  // The AEAD constructions need their nonce whatever the mode says.
  if (mode == CipherMode::kEcb && !IsAeadAlgorithmId(rules->id)) return kOk;
  // The length is held against the algorithm's whole range, not against `blockBits`: Rijndael
  // admits 16, 24 or 32 bytes. GCM is left out, as its nonce need not be a block long.
  if (rules->IsBlockCipher() && mode != CipherMode::kGcm && !rules->block.AdmitLengthOf(newIv)) return kBadIvLength;
  return iv.Assign(newIv);
}

Status InternalCipher::ApplySettings(std::string_view text) {
  // Reading into a copy keeps `settings` as they were when a value is refused.
  CipherSettings read = settings;
  read.Read(text);
  if (read.BlockSize != CipherSettings::kNotGiven) {
    if (!rules->block.Admit(read.BlockSize)) return kBadIvLength;
    blockBits = static_cast<int32_t>(read.BlockSize);
  }
  if (read.TeaRounds < 1) return kBadRoundCount;
  if (read.SalsaRounds != 8 && read.SalsaRounds != 12 && read.SalsaRounds != 20) return kBadRoundCount;
  settings = read;
  return kOk;
}

Status InternalCipher::UseStream(ByteView key) {
  framing.authenticates = IsAeadAlgorithmId(rules->id);
  switch (rules->id) {
    case kRc4: return Use<Rc4>(key);
    case kChaCha20: return Use<ChaCha20>(key, settings.ChaChaInitialCounter);
    case kSalsa20: return Use<Salsa20>(key, static_cast<int>(settings.SalsaRounds), settings.Salsa20Algorithm == 1);
    case kChaCha20Poly1305: return Use<ChaCha20Poly1305>(key, settings.ChaChaInitialCounter);
    case kAesOcb: framing.partUnit = kAesBlockLength; return Use<AesOcb>(key);
    // kAesGcm lands here, and with any mode but GCM it gets a cipher that refuses its data.
    default: return mode == CipherMode::kGcm ? Use<AesGcm>(key) : Use<RefusedMode>(kUnknownAlgorithm);
  }
}

Status InternalCipher::UseXts(ByteView key) {
  if (rules->id != kAes) return Use<RefusedMode>(kBadCipherMode);
  // SetUp has already limited the whole key to 128, 192 or 256 bits. Of these only 256 passes, as
  // two AES-128 keys; 192 would leave halves of 96 bits.
  const size_t half = key.size() / 2;
  if (!kAesKey.AdmitLengthOf(key.first(half))) return kBadCipherKeyLength;
  auto dataCipher = MakeBlockCipher(key.first(half));
  auto tweakCipher = MakeBlockCipher(key.last(half));
  if (!dataCipher || !tweakCipher) return kOutOfMemory;
  framing.partUnit = kAesBlockLength;
  return Use<XtsMode>(std::move(dataCipher), std::move(tweakCipher));
}

Status InternalCipher::UseBlockMode(ByteView key, CipherPadding padding) {
  auto blockCipher = MakeBlockCipher(key);
  if (!blockCipher) return kOutOfMemory;
  const size_t length = blockCipher->BlockLength();
  // These two modes ignore the padding asked for, so the check below does not concern them.
  if (mode == CipherMode::kOfb || mode == CipherMode::kCts) padding = CipherPadding::kNone;
  // The last byte has to hold the count of padding bytes, which can be a whole block. XXTEA blocks
  // can be longer than 255 bytes.
  if (EndsInLengthByte(padding) && length > UINT8_MAX) return kBadIvLength;

  const Framing blockwise = {.partUnit = length, .finalUnit = length, .padding = padding, .blockLength = length};
  switch (mode) {
    case CipherMode::kEcb: framing = blockwise; return Use<EcbMode>(std::move(blockCipher));
    case CipherMode::kCbc: framing = blockwise; return Use<CbcMode>(std::move(blockCipher));
    case CipherMode::kCts:
      // Ciphertext stealing treats the last two blocks together, so they must stay back until the
      // end of the message is known.
      framing = {.partUnit = length, .heldBack = 2 * length};
      return Use<CtsMode>(std::move(blockCipher));
    case CipherMode::kCtr:
      // Without added bytes the framing stays as it is, and the message may have any length.
      if (AddsBytes(padding)) framing = blockwise;
      return Use<CtrMode>(std::move(blockCipher));
    case CipherMode::kCfb:
    case CipherMode::kOfb:
      // There is no `partUnit`, unlike in CTR above; only the padded end is brought to a whole
      // block.
      if (AddsBytes(padding)) framing = {.finalUnit = length, .padding = padding, .blockLength = length};
      return Use<FeedbackMode>(std::move(blockCipher), mode, settings.FeedsBackBytes());
    default: return Use<RefusedMode>(kBadCipherMode);
  }
}

std::unique_ptr<BlockCipher> InternalCipher::MakeBlockCipher(ByteView key) const {
  // Only XXTEA and Rijndael take their block length from here; the other ciphers have a fixed one.
  const auto blockLength = static_cast<size_t>(blockBits / 8);
  const auto cycles = static_cast<uint32_t>(settings.TeaRounds);
  switch (rules->id) {
    case kDes: return MakeUnique<BlockCipherOf<Des>>(key);
    case kTripleDes: return MakeUnique<BlockCipherOf<TripleDes>>(key);
    case kCast5: return MakeUnique<BlockCipherOf<Cast5>>(key);
    case kBlowfish: return MakeUnique<BlockCipherOf<Blowfish>>(key);
    case kTwofish: return MakeUnique<BlockCipherOf<Twofish>>(key);
    case kIdea: return MakeUnique<BlockCipherOf<Idea>>(key);
    case kRc2: return MakeUnique<BlockCipherOf<Rc2>>(key);
    case kTea: return MakeUnique<BlockCipherOf<Tea>>(key, cycles);
    case kXtea: return MakeUnique<BlockCipherOf<Xtea>>(key, cycles, settings.XTEAAlgorithm != 0);
    case kXxtea: return MakeUnique<BlockCipherOf<Xxtea>>(key, blockLength);
    // Serves kAes and kRijndael. The stream and AEAD algorithms never get here, as UseStream
    // builds theirs and UseXts turns them away.
    default: return MakeUnique<BlockCipherOf<Rijndael>>(key, blockLength);
  }
}

}  // namespace tamble
