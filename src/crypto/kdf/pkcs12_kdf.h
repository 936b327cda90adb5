#pragma once

#include "framework/byte_buffer.h"

namespace tamble {

/// The key derivation of PKCS #12 (RFC 7292, B.2), which FIPS mode refuses. It borrows its inputs:
///
///     const Pkcs12Kdf kdf{.hashName = "SHA1", .password = password, .salt = salt};
///     TRY(kdf.DeriveKey(iterations, 24, key));
///
/// The `length` bytes replace the contents of `out`. Fewer than one iteration count as one.
struct Pkcs12Kdf {
  Status DeriveKey(int32_t iterations, size_t length, ByteBufferBase& out) const {
    return Derive(iterations, 1, length, out);
  }
  Status DeriveIv(int32_t iterations, size_t length, ByteBufferBase& out) const {
    return Derive(iterations, 2, length, out);
  }
  Status DeriveMacKey(int32_t iterations, size_t length, ByteBufferBase& out) const {
    return Derive(iterations, 3, length, out);
  }
  Status Derive(int32_t iterations, uint8_t diversifier, size_t length, ByteBufferBase& out) const;

  /// The password with a zero byte before each of its bytes, deliberately not decoded, and two after them. An empty
  /// password stays empty.
  Status BmpPassword(ByteBufferBase& out) const;

  std::string_view hashName = "MD5";
  ByteView password;
  ByteView salt;
  /// The hash's block length v. SHA-384 and SHA-512 need 128 to agree with other programs.
  size_t blockLength = 64;
};

}  // namespace tamble
