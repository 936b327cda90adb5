// Running a request through the Windows internet functions.

#include "net/http/http.h"

namespace tamble {

Status HTTP::RunWinInetAction(HttpAction /*action*/) {
  // Not built yet: the worker thread, and its cancelling in Interrupt.
  return SetError(kHttpNotImplemented, "UseWinInet is not implemented.");
}

}  // namespace tamble
