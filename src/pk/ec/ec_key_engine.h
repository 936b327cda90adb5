#pragma once

#include <string_view>

#include "crypto/algorithm_engine.h"
#include "framework/byte_buffer.h"
#include "pk/ec/ec_key_parts.h"

namespace tamble {

/// How a shared secret Z becomes key material. Any other value means kSha1.
enum class Derivation : int32_t {
  /// The hash of prepend | Z | append.
  kSha1,
  kSha256,
  kSha384,
  kSha512,
  kMd2,
  kMd4,
  kMd5,
  /// Its HMAC.
  kHmacSha1,
  kHmacSha256,
  kHmacSha384,
  kHmacSha512,
  kHmacMd5,
  /// 48 bytes of the TLS 1.0 function, with prepend as the label and append as the 64-byte seed.
  kTlsPrf,
  /// Z itself.
  kRaw = 99,
};

struct DerivationInputs {
  ByteView prepend;
  ByteView append;
  ByteView hmacKey;
};

/// The OtherInfo of NIST SP 800-56A. The last two may be empty.
struct ConcatKdfInfo {
  ByteView algorithmId;
  ByteView partyUInfo;
  ByteView partyVInfo;
  ByteView suppPubInfo;
  ByteView suppPrivInfo;
};

/// What a component that holds an elliptic-curve key can do, in our own code or through the platform.
/// Every operation replaces the contents of `out`. A wrong signature is no failure: `valid` tells.
class EcKeyEngine : public AlgorithmEngine {
 public:
  virtual const EcKeyParts& GetKeyParts() const = 0;
  virtual Status SetKeyParts(const EcKeyParts& parts) = 0;

  /// ECDSA. Signing gives r | s; verifying takes that or DER. An EdDSA key takes `hash` as the message itself.
  virtual Status VerifyHash(ByteView hash, ByteView signature, bool& valid) = 0;
  virtual Status SignHash(ByteView hash, ByteBufferBase& out) = 0;

  /// RFC 8032. With `prehash` the message already is the 64-byte digest.
  virtual Status EdDsaVerify(ByteView message, ByteView signature, bool& valid, bool prehash, ByteView context) = 0;
  virtual Status EdDsaSign(ByteView message, ByteBufferBase& out, bool prehash, ByteView context) = 0;

  /// Key agreement with a peer on the same curve.
  virtual Status DeriveSecret(const EcKeyParts& peer, Derivation derivation, ByteBufferBase& out,
                              const DerivationInputs& inputs = {}) = 0;
  /// 32 bytes by the concatenation KDF. An empty hash name means SHA256.
  virtual Status DeriveKeyConcat(const EcKeyParts& peer, std::string_view hashName, const ConcatKdfInfo& info,
                                 ByteBufferBase& out) = 0;

  /// Fills in the public key of `parts`, not of the loaded key, when they hold only a private one.
  virtual Status ComputePublicKey(EcKeyParts& parts) = 0;
};

}  // namespace tamble
