#pragma once

// The error codes of a KRB-ERROR (RFC 4120, 7.5.9). A code that is not known has the name and the text "UNKNOWN".

#include <cstdint>
#include <string_view>

namespace tamble {

inline constexpr int32_t kKdcErrPreauthRequired = 25;

std::string_view KdcErrorName(int32_t code);
std::string_view KdcErrorText(int32_t code);

}  // namespace tamble
