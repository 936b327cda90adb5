#pragma once

#include "auth/auth_status.h"
#include "auth/digest_challenge.h"

namespace tamble {

/// One Digest authentication (RFC 2617), with MD5 or MD5-sess and the qop "auth", "auth-int" or none.
class DigestAuth {
 public:
  void Reset() { *this = {}; }
  void ClearChallenge();

  /// Takes the text after the word "Digest". Of the challenges of one answer the last one counts, except that one with
  /// an unknown algorithm leaves one with a known algorithm in place.
  Status ParseChallenge(std::string_view parameters);
  Status SetCredentials(std::string_view userName, std::string_view secret);
  /// The body counts only under "auth-int", and is not copied: it must last until the value has been built.
  Status SetRequest(std::string_view verb, std::string_view target, ByteView entityBody);

  /// Replaces `out` with the header value for one more request; that is empty without a challenge or a user.
  /// MD5-sess is named even without `withAlgorithm`. kDigestRefused has an error text.
  Status BuildAuthorization(ByteBufferBase& out, bool withAlgorithm);
  /// 32 hex digits, for the present nonce count.
  Status ComputeResponse(ByteBufferBase& out) const;
  std::string_view ErrorText() const { return errorText; }

  /// Drawn anew for each challenge that has a qop.
  ByteBuffer20 cnonce;

 private:
  Status Adopt(DigestChallenge& next);
  Status CheckChallenge();
  Status AppendParameters(ByteBufferBase& out, bool withAlgorithm);
  Status AppendQuoted(std::string_view start, std::string_view value, ByteBufferBase& out);
  ByteBuffer20 NonceCountText() const;
  Status Refuse(std::string_view text);

  DigestChallenge challenge;
  /// No value has been built from the challenge yet, so another one comes from the same answer.
  bool challengeIsNew = false;
  uint32_t nonceCount = 0;

  ByteBuffer20 user;
  SecureByteBuffer password;
  ByteBuffer20 method;
  ByteBuffer20 uri;
  ByteView body;
  std::string_view errorText;
};

}  // namespace tamble
