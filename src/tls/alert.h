#pragma once

#include <cstdint>
#include <string_view>

namespace tamble {

enum class AlertLevel : uint8_t { kWarning = 1, kFatal = 2 };

/// The alerts that we send (RFC 8446, 6). A peer's may have any value.
enum class Alert : uint8_t {
  kCloseNotify = 0,
  kUnexpectedMessage = 10,
  kBadRecordMac = 20,
  kHandshakeFailure = 40,
  kCertificateUnknown = 46,
  kIllegalParameter = 47,
  kDecodeError = 50,
  kProtocolVersion = 70,
  kUserCanceled = 90,
  kNoRenegotiation = 100,
  kMissingExtension = 109,
  kUnsupportedExtension = 110,
  kCertificateRequired = 116,
};

/// "CLOSE_NOTIFY" and the like.
std::string_view AlertName(Alert alert);

}  // namespace tamble
