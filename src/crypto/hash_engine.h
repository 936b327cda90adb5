#pragma once

#include "crypto/algorithm_engine.h"
#include "crypto/hash/hash_id.h"
#include "framework/bytes.h"

namespace tamble {

/// A running hash. After a final Update, the next message needs Reset or Init.
class HashEngine : public AlgorithmEngine {
 public:
  virtual Status Init(HashId hash) = 0;
  /// Takes in `data`, which may be empty or the engine's own digest, and finishes the digest if `final` is set.
  virtual Status Update(ByteView data, bool final) = 0;
  /// Empty before the first finish; valid until the next operation.
  virtual ByteView Digest() const = 0;
  /// An engine in the same state; null when it cannot be had.
  virtual std::unique_ptr<HashEngine> Clone() const = 0;

  size_t DigestLength() const { return Digest().size(); }
};

/// A running HMAC. After a final Update or Reset, the next Update starts a message under the same key.
class MacEngine : public AlgorithmEngine {
 public:
  virtual Status Init(HashId hash, ByteView key) = 0;
  /// Takes in `data`, which may be empty, and finishes the MAC if `final` is set.
  virtual Status Update(ByteView data, bool final) = 0;
  /// Valid from a finish until the next operation.
  virtual ByteView Mac() const = 0;

  size_t MacLength() const { return Mac().size(); }
};

}  // namespace tamble
