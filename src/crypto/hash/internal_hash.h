/*
 * Adapts HashContext to the HashEngine interface by forwarding each call to the one context it
 * owns, whose copy lets a clone carry on in mid-message.
 */
#pragma once

#include "crypto/hash/hash_context.h"
#include "crypto/hash_engine.h"

namespace tamble {

/// The library's own hash engine.
class InternalHash final : public HashEngine {
 public:
  explicit InternalHash(const HashContext& start = HashContext()) : context(start) {}

  Status Init(HashId hash) override {
    context.SelectAlgorithm(hash);
    return kOk;
  }

  Status Update(ByteView data, bool final) override {
    // Empty data skips the context, so an unknown hash does not fail here unless `final` is set.
    if (!data.empty()) TRY(context.Update(data));
    return final ? context.Final() : kOk;
  }

  Status Reset() override {
    context.Reset();
    return kOk;
  }

  ByteView Digest() const override { return context.Output(); }
  std::unique_ptr<HashEngine> Clone() const override { return MakeUnique<InternalHash>(context); }

  HashContext& Context() { return context; }

 private:
  HashContext context;
};

}  // namespace tamble
