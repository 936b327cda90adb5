#pragma once

#include "crypto/cipher/message_cipher.h"

namespace tamble {

/// The values of a cipher's settings text; docs/settings.md says what they mean.
struct CipherSettings {
  /// Takes the pairs of `text` whose names it knows. The first five settings keep the values of an earlier text.
  void Read(std::string_view text);

  /// Whether CFB and OFB feed back single bytes.
  bool FeedsBackBytes() const { return FeedbackSize == 8; }

  /// Whether GCM is to stay on our own engine, which checks the tag all the same.
  bool KeepsGcmOwn() const { return AESGCMSkipVerifyAuthTag != 0; }

  /// Applies the XTS settings. False when a data unit would not hold one block.
  bool ApplyDataUnits(MessageSetup& message) const;

  int64_t TeaRounds = 64;
  int64_t XTEAAlgorithm = 0;
  int64_t Salsa20Algorithm = 1;
  int64_t SalsaRounds = 20;
  int64_t ChaChaInitialCounter = 0;

  static constexpr int64_t kNotGiven = INT64_MIN;
  int64_t BlockSize = kNotGiven;
  int64_t FeedbackSize = kNotGiven;
  int64_t AESXTSInitialTweak = kNotGiven;
  int64_t AESXTSDataUnitLength = kNotGiven;
  int64_t AESGCMSkipVerifyAuthTag = 0;  // A flag.
};

}  // namespace tamble
