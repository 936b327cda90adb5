#pragma once

#include <string_view>

#include "framework/status.h"

namespace tamble {

/// The description of a Windows Sockets code; empty for any other code.
std::string_view WinsockErrorDescription(Status code);

}  // namespace tamble
