#pragma once

#include "crypto/hash_engine.h"
#include "crypto/platform/cng_handles.h"
#include "framework/byte_buffer.h"

namespace tamble {

/// SHA-1, SHA-256, SHA-384 and SHA-512 through CNG.
class CngHash final : public HashEngine {
 public:
  Status Init(HashId newHash) override;
  Status Update(ByteView data, bool final) override;
  Status Reset() override;
  ByteView Digest() const override { return digest; }
  std::unique_ptr<HashEngine> Clone() const override;

  /// Makes this engine compute an HMAC from now on.
  Status SetKeyAndInit(HashId newHash, ByteView newKey);

 private:
  enum class Phase { kFresh, kHashing, kSpent };

  Status CreateObject();

  HashId hash = HashId::kNone;
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCryptHashObject object;
  /// From Windows 8 on, an object can restart by itself when it is finished.
  bool reusable = false;
  Phase phase = Phase::kSpent;
  bool keyed = false;
  SecureByteBuffer key;
  SecureByteBuffer digest;
};

/// The HMACs of those hashes through CNG.
class CngHmac final : public MacEngine {
 public:
  Status Init(HashId hash, ByteView key) override { return keyedHash.SetKeyAndInit(hash, key); }
  Status Update(ByteView data, bool final) override { return keyedHash.Update(data, final); }
  Status Reset() override { return keyedHash.Reset(); }
  ByteView Mac() const override { return keyedHash.Digest(); }

 private:
  CngHash keyedHash;
};

}  // namespace tamble
