#pragma once

#include "net/socket_library.h"

namespace tamble {

/// A fixture for tests that use sockets or the system's security functions.
struct StartedSocketLibrary {
  StartedSocketLibrary() { SocketLibrary::Init(GetModuleHandleA(nullptr)); }
  StartedSocketLibrary(const StartedSocketLibrary&) = delete;
  ~StartedSocketLibrary() { SocketLibrary::Cleanup(); }
};

}  // namespace tamble
