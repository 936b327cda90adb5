// However an answer is cut up on its way, it must come to the same.

#include <cstdlib>

#include "support/response_collector.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tamble;
  const std::string_view wire = AsText({data, size});
  const CollectedResponse whole = ResponseCollector::Collect(wire, size);
  const CollectedResponse cut = ResponseCollector::Collect(wire, size % 7 + 1);
  if (cut.status != whole.status || cut.headers != whole.headers) std::abort();
  if (whole.status.Ok() && (cut.body != whole.body || cut.surplus != whole.surplus)) std::abort();
  return 0;
}
