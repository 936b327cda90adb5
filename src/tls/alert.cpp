#include "tls/alert.h"

#include "framework/table_lookup.h"

namespace tamble {
namespace {

constexpr struct {
  uint8_t code;
  const char* name;
} kAlertNames[] = {
    {0, "CLOSE_NOTIFY"},
    {10, "UNEXPECTED_MESSAGE"},
    {20, "BAD_RECORD_MAC"},
    {21, "DECRYPTION_FAILED"},
    {22, "RECORD_OVERFLOW"},
    {30, "DECOMPRESSION_FAILURE"},
    {40, "HANDSHAKE_FAILURE"},
    {41, "NO_CERTIFICATE_RESERVED"},
    {42, "BAD_CERTIFICATE"},
    {43, "UNSUPPORTED_CERTIFICATE"},
    {44, "CERTIFICATE_REVOKED"},
    {45, "CERTIFICATE_EXPIRED"},
    {46, "CERTIFICATE_UNKNOWN"},
    {47, "ILLEGAL_PARAMETER"},
    {48, "UNKNOWN_CA"},
    {49, "ACCESS_DENIED"},
    {50, "DECODE_ERROR"},
    {51, "DECRYPT_ERROR"},
    {60, "EXPORT_RESTRICTION_RESERVED"},
    {70, "PROTOCOL_VERSION"},
    {71, "INSUFFICIENT_SECURITY"},
    {80, "INTERNAL_ERROR"},
    {90, "USER_CANCELED"},
    {100, "NO_RENEGOTIATION"},
};

}  // namespace

std::string_view AlertName(Alert alert) {
  const auto* row = FindRowIf(kAlertNames, [&](const auto& entry) { return Alert{entry.code} == alert; });
  return row != nullptr ? row->name : "UNKOWN_ALERT";  // The spelling is deliberate: callers compare against it.
}

}  // namespace tamble
