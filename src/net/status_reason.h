#pragma once

#include <cstdint>
#include <string_view>

namespace tamble {

/// The reason phrase for an answer that brings only a number; "Unknown" when there is none.
std::string_view StatusReasonText(int32_t statusCode);

}  // namespace tamble
