/*
 * Parses a comma-separated text of name=value pairs into cipher settings and carries the XTS ones
 * over to a message. Read looks each name up in a table that pairs it with a member and a way of
 * parsing, so a new setting needs a member and a table row. ApplyDataUnits then uses what Read
 * stored.
 */
#include "crypto/cipher/cipher_settings.h"

#include "crypto/cipher/rijndael.h"
#include "framework/tokenizer.h"

namespace tamble {
namespace {

enum class Kind { kNumber, kNumber64, kFlag };

struct Keyword {
  std::string_view name;
  int64_t CipherSettings::*value;
  Kind kind = Kind::kNumber;
};

constexpr Keyword kKeywords[] = {
    {"TeaRounds", &CipherSettings::TeaRounds},
    {"XTEAAlgorithm", &CipherSettings::XTEAAlgorithm},
    {"Salsa20Algorithm", &CipherSettings::Salsa20Algorithm},
    {"SalsaRounds", &CipherSettings::SalsaRounds},
    {"ChaChaInitialCounter", &CipherSettings::ChaChaInitialCounter, Kind::kNumber64},
    {"BlockSize", &CipherSettings::BlockSize},
    {"FeedbackSize", &CipherSettings::FeedbackSize},
    {"AESXTSInitialTweak", &CipherSettings::AESXTSInitialTweak, Kind::kNumber64},
    {"AESXTSDataUnitLength", &CipherSettings::AESXTSDataUnitLength},
    {"AESGCMSkipVerifyAuthTag", &CipherSettings::AESGCMSkipVerifyAuthTag, Kind::kFlag},
};

int64_t ValueOf(std::string_view text, Kind kind) {
  switch (kind) {
    case Kind::kNumber64: return ParseInt64(text);
    // Any other text, an empty one included, turns the flag off.
    case Kind::kFlag: return EqualsIgnoreCase(text, "true") || EqualsIgnoreCase(text, "yes") || text == "1";
    default: return ParseInt(text);
  }
}

}  // namespace

void CipherSettings::Read(std::string_view text) {
  // These five fall back to their defaults for each text, so that a value from an earlier one does
  // not linger.
  BlockSize = FeedbackSize = AESXTSInitialTweak = AESXTSDataUnitLength = kNotGiven;
  AESGCMSkipVerifyAuthTag = 0;
  for (Tokenizer pieces(text, ","); const auto piece = pieces.Next();) {
    const SplitText pair = SplitAtChar(*piece, '=');
    // A piece without '=' or with a second one, such as "BlockSize=8=1", is skipped. Unknown names
    // match no row, and of two pairs with the same name the later wins.
    if (!pair.found || Contains(pair.after, '=')) continue;
    for (const auto& [name, value, kind] : kKeywords) {
      if (EqualsIgnoreCase(Trimmed(pair.before), name)) this->*value = ValueOf(Trimmed(pair.after), kind);
    }
  }
}

bool CipherSettings::ApplyDataUnits(MessageSetup& message) const {
  // kNotGiven is negative, so this test also leaves the message's own value in place when the
  // setting is absent, zero or negative.
  if (AESXTSInitialTweak > 0) message.firstDataUnit = AESXTSInitialTweak;
  if (AESXTSDataUnitLength > 0) message.dataUnitLength = static_cast<size_t>(AESXTSDataUnitLength);
  return message.dataUnitLength >= kAesBlockLength;
}

}  // namespace tamble
