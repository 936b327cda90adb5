#pragma once

// The status codes of JSON. They have an area of their own beside XML's, whose 207 means something else.

#include "framework/status.h"

namespace tamble {

inline constexpr Status kNoJsonValue{StatusArea::kJson, 207};
inline constexpr Status kJsonTooDeep{StatusArea::kJson, 10000};
inline constexpr Status kInvalidJson{StatusArea::kJson, 10232};
inline constexpr Status kInvalidJsonPath{StatusArea::kJson, 10233};
inline constexpr Status kNoJsonTree{StatusArea::kJson, 10234};

}  // namespace tamble
