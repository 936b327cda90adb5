/*
 * Binds the listed crypt32.dll functions, and CryptAcquireContextU, which is outside the list.
 */
#include "crypto/platform/crypt32_api.h"

namespace tamble {

constinit BoundLibrary Crypt32Api::boundLibrary("crypt32.dll", [](HMODULE library) {
  TAMBLE_CRYPT32_FUNCTIONS(TAMBLE_BIND_ENTRY_POINT)
  TAMBLE_BIND_ENTRY_POINT(CryptAcquireContextU)
});

}  // namespace tamble
