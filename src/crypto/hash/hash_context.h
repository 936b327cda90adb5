#pragma once

#include <variant>

#include "crypto/crypto_status.h"
#include "crypto/hash/hash_id.h"
#include "crypto/hash/keccak.h"
#include "crypto/hash/md2.h"
#include "crypto/hash/md4.h"
#include "crypto/hash/md5.h"
#include "crypto/hash/ripemd160.h"
#include "crypto/hash/sha1.h"
#include "crypto/hash/sha2.h"
#include "framework/byte_buffer.h"

namespace tamble {

/// The library's own hashes behind one interface, whatever the provider settings say. It allocates nothing, and a copy
/// carries on from the same state.
class HashContext {
 public:
  explicit HashContext(HashId id = HashId::kSha1) { SelectAlgorithm(id); }
  HashContext(const HashContext&) = default;
  HashContext& operator=(const HashContext&) = default;
  ~HashContext();

  /// Starts a message. An unknown id shows later, when Update or Final gives kUnknownAlgorithm.
  void SelectAlgorithm(HashId newId);
  /// An unknown name is kUnknownAlgorithm and changes nothing.
  Status SelectAlgorithmByName(std::string_view name);
  /// Makes a selected SHA-3 hash pad as the original Keccak does, until the next selection.
  void SetKeccakPadding(bool on);

  /// Starts a new message. Output() stays.
  void Reset();
  Status Update(ByteView data);
  /// Puts the digest of what has been taken in so far into Output().
  Status Final();
  /// Empty before the first Final.
  ByteView Output() const { return {output.data(), outputLength}; }

  /// Hashes one whole message into `out`, which `data` may view.
  Status Digest(ByteView data, ByteBufferBase& out);

  HashId Id() const { return id; }
  size_t DigestLength() const { return HashDigestLength(id); }

 private:
  struct Md5Sha1 {
    void Update(ByteView data);
    void Final(MutableByteView digest);

    Md5 md5;
    Sha1 sha1;
  };
  using State = std::variant<std::monostate, Md2, Md4, Md5, Sha1, Sha256, Sha512, Ripemd160, Md5Sha1, Keccak>;

  static State StartState(HashId id);

  HashId id = HashId::kNone;
  State state;
  std::array<uint8_t, kMaxDigestLength> output{};
  size_t outputLength = 0;
};

}  // namespace tamble
