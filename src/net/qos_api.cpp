#include "net/qos_api.h"

namespace tamble {

constinit BoundLibrary QosApi::boundLibrary("qwave.dll", [](HMODULE library) {
  TAMBLE_BIND_ENTRY_POINT(QOSCreateHandle)
  TAMBLE_BIND_ENTRY_POINT(QOSCloseHandle)
  TAMBLE_BIND_ENTRY_POINT(QOSAddSocketToFlow)
  TAMBLE_BIND_ENTRY_POINT(QOSRemoveSocketFromFlow)
  TAMBLE_BIND_ENTRY_POINT(QOSSetFlow)
});

}  // namespace tamble
