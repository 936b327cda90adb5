/*
 * Fills the SecurityApi entries from the one table that InitSecurityInterfaceA returns; without a
 * table they all become null.
 */
#include "crypto/platform/security_api.h"

namespace tamble {

constinit BoundLibrary SecurityApi::boundLibrary("secur32.dll", [](HMODULE library) {
  EntryPoint<INIT_SECURITY_INTERFACE_A> getTable;
  getTable.Bind(library, "InitSecurityInterfaceA");
  const SecurityFunctionTableA* table = getTable();
#define TAMBLE_COPY(name) name = table != nullptr ? table->name : nullptr;
  TAMBLE_SECURITY_FUNCTIONS(TAMBLE_COPY)
#undef TAMBLE_COPY
});

}  // namespace tamble
