// Binds the Windows cryptography libraries for a test program, as attaching the module does for the product.

#include "crypto/platform/cng_api.h"
#include "crypto/platform/crypt32_api.h"
#include "crypto/platform/security_api.h"

namespace tamble {

extern "C" [[gnu::constructor]] void TambleBindCryptography() {
  CngApi::LoadAll();
  Crypt32Api::Load();
  SecurityApi::Load();
}

}  // namespace tamble
