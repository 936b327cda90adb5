#include "crypto/cipher/cipher_settings.h"

#include "crypto/cipher/rijndael.h"
#include "framework/tokenizer.h"

namespace tamble {
namespace {

struct Keyword {
  std::string_view name;
  int64_t CipherSettings::*value;
  bool has64Bits = false;
};

constexpr Keyword kKeywords[] = {
    {"TeaRounds", &CipherSettings::TeaRounds},
    {"XTEAAlgorithm", &CipherSettings::XTEAAlgorithm},
    {"Salsa20Algorithm", &CipherSettings::Salsa20Algorithm},
    {"SalsaRounds", &CipherSettings::SalsaRounds},
    {"ChaChaInitialCounter", &CipherSettings::ChaChaInitialCounter, true},
    {"BlockSize", &CipherSettings::BlockSize},
    {"FeedbackSize", &CipherSettings::FeedbackSize},
    {"AESXTSInitialTweak", &CipherSettings::AESXTSInitialTweak, true},
    {"AESXTSDataUnitLength", &CipherSettings::AESXTSDataUnitLength},
};

}  // namespace

void CipherSettings::Read(std::string_view text) {
  BlockSize = FeedbackSize = AESXTSInitialTweak = AESXTSDataUnitLength = kNotGiven;
  for (Tokenizer pieces(text, ","); const auto piece = pieces.Next();) {
    const SplitText pair = SplitAtChar(*piece, '=');
    if (!pair.found || Contains(pair.after, '=')) continue;
    const std::string_view number = Trimmed(pair.after);
    for (const auto& [name, value, has64Bits] : kKeywords) {
      if (EqualsIgnoreCase(Trimmed(pair.before), name))
        this->*value = has64Bits ? ParseInt64(number) : ParseInt(number);
    }
  }
}

bool CipherSettings::ApplyDataUnits(MessageSetup& message) const {
  if (AESXTSInitialTweak > 0) message.firstDataUnit = AESXTSInitialTweak;
  if (AESXTSDataUnitLength > 0) message.dataUnitLength = static_cast<size_t>(AESXTSDataUnitLength);
  return message.dataUnitLength >= kAesBlockLength;
}

}  // namespace tamble
