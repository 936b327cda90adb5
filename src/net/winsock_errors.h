#pragma once

#include <string_view>

#include "framework/status.h"

namespace tamble {

/// The description of a Windows Sockets code; empty for any other code.
std::string_view WinsockErrorDescription(Status code);

/// Whether Windows gave the code from its sockets, or from a library numbered above them (WinINet). Such a failure
/// comes with no text of its own; ours, and those of a security package, do.
bool IsSocketLevelCode(Status code);

}  // namespace tamble
