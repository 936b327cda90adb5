#pragma once

#include "framework/component.h"

namespace tamble {

/// The text for a status that WinINet reports, with the information that came with it; empty for one that is not told.
std::string_view WinInetStatusText(uint32_t status, ByteView information);

/// Records an error of WinINet or of the system with its text, and returns it.
Status WinInetErrorText(Component& component, Status code);

}  // namespace tamble
