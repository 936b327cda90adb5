#pragma once

#include "framework/byte_buffer.h"

namespace tamble {

/// The parameters of a Digest challenge (RFC 7616, 3.3), without their quoting.
struct DigestChallenge {
  /// Takes parameters off the front of `text`, up to its end or to the next Digest challenge in the same header.
  Status Read(std::string_view& text);

  /// Deliberately in lower case when the server names none.
  std::string_view Algorithm() const { return algorithm.IsEmpty() ? "md5" : algorithm.Text(); }
  bool IsSessionAlgorithm() const { return algorithm.EqualsIgnoreCase("MD5-sess"); }
  bool HasKnownAlgorithm() const { return EqualsIgnoreCase(Algorithm(), "MD5") || IsSessionAlgorithm(); }

  ByteBuffer50 realm;
  ByteBuffer50 nonce;
  ByteBuffer50 opaque;
  ByteBuffer20 algorithm;
  /// The one that we chose from the server's list, or the whole list when it names none that we know.
  ByteBuffer20 qop;
};

}  // namespace tamble
