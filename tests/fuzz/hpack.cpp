// Whatever decodes keeps the table within its limit, and survives our own encoder.

#include "net/http2/hpack.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tamble;
  // Each table is one end's state: `receiving` may learn only from our own block, or the
  // comparison of sizes below would prove nothing.
  HpackTable table, sending, receiving;
  Hpack::DecodedBlock first, second;
  const Status status = Hpack::DecodeHeaderBlock({data, size}, table, first);
  if (table.DynamicSize() > table.Limit() || table.Limit() > HpackTable::kMaxLimit) std::abort();
  // A compression error is the only failure let through for a list within the limit; any other
  // status reaches the abort below.
  if (status == kHttp2CompressionError || first.listSize > Hpack::kMaxListSize) return 0;

  // Replays the limits that the input set, so that our encoder works under them too.
  for (const uint32_t limit : first.sizeUpdates) sending.SetLimit(limit);
  ByteBuffer block;
  const bool survives =
      status.Ok() && Hpack::EncodeHeaderBlock(first.fields, {size % 2 == 0, "cookie"}, sending, block).Ok() &&
      Hpack::DecodeHeaderBlock(block, receiving, second).Ok() && sending.DynamicSize() == receiving.DynamicSize() &&
      std::equal(first.fields.begin(), first.fields.end(), second.fields.begin(), second.fields.end(),
                 [](const HpackEntry& a, const HpackEntry& b) { return a.Field() == b.Field(); });
  if (!survives) std::abort();
  return 0;
}
