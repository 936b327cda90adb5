#pragma once

#include "crypto/hash/hash_context.h"
#include "crypto/hash_engine.h"

namespace tamble {

/// The library's own HMAC (RFC 2104), for every hash but MD5 with SHA-1 and SHAKE, which fail as unknown algorithms at
/// their first update. The key is hashed into the two pads once, by Init, which every other operation needs first.
class InternalHmac final : public MacEngine {
 public:
  Status Init(HashId hash, ByteView key) override;
  Status Update(ByteView data, bool final) override;
  Status Reset() override;
  ByteView Mac() const override { return result.Output(); }

  Status Update(ByteView data) { return running.Update(data); }
  /// Completes Mac(); what follows is the next message.
  Status Finish();
  /// The MAC of one whole message into `out`, which `data` may view.
  Status Compute(ByteView data, ByteBufferBase& out);

 private:
  HashContext afterInnerPad{HashId::kNone};
  HashContext afterOuterPad{HashId::kNone};
  HashContext running{HashId::kNone};
  HashContext result{HashId::kNone};
};

}  // namespace tamble
