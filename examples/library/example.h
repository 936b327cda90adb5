#pragma once

// What the examples have in common.

#include <cstdio>
#include <cstdlib>

#include "crypto/platform/cng_api.h"
#include "framework/component.h"
#include "net/http/wininet_api.h"
#include "net/proxy/winhttp_proxy_api.h"
#include "net/socket_library.h"

namespace tamble {

/// Binds the system's libraries for as long as it lives. Every component must end before it does.
struct Library {
  Library() {
    WinInetApi::Load();
    WinHttpProxyApi::Load();
    SocketLibrary::Init(GetModuleHandleA(nullptr));
    CngApi::LoadAll();
  }
  Library(const Library&) = delete;
  ~Library() {
    WinInetApi::Unload();
    SocketLibrary::Cleanup();
    CngApi::UnloadAll();
  }
};

inline void PrintLine(TextPieces pieces) {
  for (const TextPiece& piece : pieces) std::fwrite(piece.Text().data(), 1, piece.Text().size(), stdout);
  std::putchar('\n');
}

/// A password does not belong on the command line, where other users can read it.
inline std::string_view PasswordFromEnvironment() {
  const char* password = std::getenv("TAMBLE_PASSWORD");
  return password != nullptr ? password : "";
}

// These two give the program's exit code.

inline int Usage(std::string_view text) {
  PrintLine({"usage: ", text});
  return 2;
}

inline int Report(Status status, const Component& component) {
  if (status.Ok()) return EXIT_SUCCESS;
  PrintLine({"error ", status, ": ", component.ErrorText()});
  return EXIT_FAILURE;
}

}  // namespace tamble
