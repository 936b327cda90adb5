#pragma once

// Pre-authentication data (RFC 4120, 5.2.7 and 7.5.2).

#include <cstdint>

namespace tamble {

enum class PaDataType : int32_t {
  kTgsReq = 1,
  kEncTimestamp = 2,
  kPasswordSalt = 3,
  kEtypeInfo = 11,
  kSamChallenge = 12,
  kEtypeInfo2 = 19,
  kPacRequest = 128,
};

namespace pa_data {
enum : uint8_t { kType = 1, kValue };
}

}  // namespace tamble
