#pragma once

#include <string_view>

#include "crypto/algorithm.h"
#include "crypto/algorithm_engine.h"
#include "framework/byte_buffer.h"

namespace tamble {

enum class CipherDirection { kEncrypt, kDecrypt };

enum class CipherMode : int32_t {
  /// GCM for aes-gcm, CBC for the block ciphers.
  kDefault = 0,
  kCbc,
  kEcb,
  kOfb,
  kCfb,
  /// CBC with ciphertext stealing, always swapping the last two blocks.
  kCts,
  kGcm,
  kCtr,
  kXts,
  kOcb,
};

/// Every padding adds from one byte to a whole block. Removing one looks at its last byte alone.
enum class CipherPadding : int32_t {
  /// None.
  kDefault = 0,
  kNone,
  kPkcs7,
  /// Removing it takes every trailing zero byte, also those of the message.
  kZeros,
  kZerosAndLength,
  kRandomAndLength,
};

/// How to set up a cipher: `{.key = key, .iv = iv, .direction = CipherDirection::kDecrypt}`.
struct CipherParameters {
  ByteView key;
  ByteView iv;
  CipherDirection direction = CipherDirection::kEncrypt;
  CipherMode mode = CipherMode::kDefault;
  CipherPadding padding = CipherPadding::kDefault;
  /// Pairs of name=value with commas between them; see docs/settings.md.
  std::string_view settings;
};

/// What changes from one message to the next under one key.
struct MessageParameters {
  ByteView iv;
  /// In bytes. For GCM and OCB, 0 stands for 12.
  int32_t tagLength = 0;
  ByteView aad;
  /// The Poly1305 tag covers the AAD and the ciphertext as they are, without padding and lengths.
  bool rawPoly1305 = false;
};

/// A keyed cipher that works in the direction given to Init, whichever of its operations is called.
///
/// They all append to `output`, which `input` must not view. A message may take several calls, the last one `final`.
/// A failed check of a tag empties the whole of `output`.
class CipherEngine : public AlgorithmEngine {
 public:
  virtual Status Init(EngineId algorithm, const CipherParameters& parameters) = 0;
  /// Starts a new message with the same key, mode and direction.
  virtual Status Rekey(const MessageParameters& message) = 0;
  virtual int32_t BlockBits() const = 0;

  /// Advances `input` past what it took. A call that is not final may leave a partial block, to be offered again.
  virtual Status Process(ByteView& input, ByteBufferBase& output, bool final) = 0;

  /// For callers that do not offer bytes again: a partial block that Process would leave is kPartialBlock here.
  virtual Status Encrypt(ByteView input, ByteBufferBase& output, bool final = true) = 0;
  Status Decrypt(ByteView input, ByteBufferBase& output, bool final = true) { return Encrypt(input, output, final); }

  /// The final call appends the tag.
  virtual Status EncryptFinalWithTag(ByteView input, ByteBufferBase& output, bool final = true) = 0;
  /// The input of the final call ends in the tag; a wrong or missing one is kTagMismatch.
  virtual Status DecryptFinalWithTag(ByteView input, ByteBufferBase& output, bool final = true) = 0;
};

}  // namespace tamble
