/*
 * Answers Digest challenges: it keeps one challenge of a server's answer and turns it, the
 * credentials and the request into a header value. The parse and set methods only store their
 * parts; BuildAuthorization checks the challenge, writes the parameters and has the response
 * hashed from the same fields. The nonce count links header and hash, as both take its text from
 * NonceCountText. A refusal gives kDigestRefused and leaves its reason in the error text.
 */
#include "auth/digest_auth.h"

#include "crypto/crypto_component.h"
#include "crypto/random.h"
#include "framework/hex.h"

namespace tamble {
namespace {

/// Replaces `out`, which the pieces may view, with the hex digits of their MD5.
Status HexMd5(TextPieces pieces, ByteBufferBase& out) {
  CryptoComponent holder;
  TRY(holder.CreateHash(EngineId::kMd5));
  for (const TextPiece& piece : pieces) TRY(holder.Hash()->Update(AsBytes(piece.Text()), false));
  TRY(holder.Hash()->Update({}, true));
  // Cleared only once every piece is hashed, because callers pass the old content of `out` as a
  // piece.
  out.Clear();
  return AppendHex(out, holder.Hash()->Digest());
}

}  // namespace

void DigestAuth::ClearChallenge() {
  challenge = {};
  challengeIsNew = false;
  nonceCount = 0;
  cnonce.Clear();
}

Status DigestAuth::ParseChallenge(std::string_view parameters) {
  do {
    // Read stops after the next word "Digest", so each pass takes one challenge: realm="a",
    // nonce="1", Digest realm="a", nonce="2" takes two passes.
    DigestChallenge next;
    TRY(next.Read(parameters));
    // This protects a challenge only until a value is built from it. After that, one with an
    // unknown algorithm replaces it, and CheckChallenge refuses that.
    const bool holdsBetter = challengeIsNew && challenge.HasKnownAlgorithm() && !next.HasKnownAlgorithm();
    if (!holdsBetter) TRY(Adopt(next));
  } while (!parameters.empty());
  return kOk;
}

Status DigestAuth::Adopt(DigestChallenge& next) {
  // Clearing comes first, so if the random bytes fail no old challenge is left, and
  // BuildAuthorization gives an empty value.
  ClearChallenge();
  if (!next.qop.IsEmpty()) {
    // Four random bytes become a cnonce of eight hex digits.
    uint8_t random[4];
    TRY(FillRandom(random));
    TRY(AppendHex(cnonce, random));
  }
  challenge = std::move(next);
  challengeIsNew = true;
  return kOk;
}

Status DigestAuth::SetCredentials(std::string_view userName, std::string_view secret) {
  TRY(user.AssignString(userName));
  return password.AssignString(secret);
}

Status DigestAuth::SetRequest(std::string_view verb, std::string_view target, ByteView entityBody) {
  body = entityBody;
  TRY(method.AssignString(verb));
  return uri.AssignString(target);
}

Status DigestAuth::BuildAuthorization(ByteBufferBase& out, bool withAlgorithm) {
  out.Clear();
  errorText = {};
  challengeIsNew = false;
  if (challenge.nonce.IsEmpty() || user.IsEmpty()) return kOk;
  TRY(CheckChallenge());
  const Status status = AppendParameters(out, withAlgorithm);
  // Drops a half-written value, so that the caller cannot send it.
  if (status.Failed()) out.Clear();
  return status;
}

Status DigestAuth::CheckChallenge() {
  if (!challenge.HasKnownAlgorithm()) return Refuse("Digest authentication error: unknown algorithm value.");
  // Read has already cut the offer down to one choice: "auth,auth-int" arrives as "auth". An offer
  // without "auth" in it, such as "token", arrives unchanged and is refused.
  const std::string_view qop = challenge.qop.Text();
  if (qop.empty() || qop == "auth" || qop == "auth-int") return kOk;
  return Refuse("Digest authentication error: unknown qop value.");
}

// The algorithm and the qop are deliberately quoted too.
Status DigestAuth::AppendParameters(ByteBufferBase& out, bool withAlgorithm) {
  TRY(AppendQuoted("Digest username=", user.Text(), out));
  TRY(AppendQuoted(", realm=", challenge.realm.Text(), out));
  TRY(AppendQuoted(", nonce=", challenge.nonce.Text(), out));
  TRY(AppendQuoted(", uri=", uri.Text(), out));
  if (withAlgorithm || challenge.IsSessionAlgorithm()) TRY(AppendQuoted(", algorithm=", challenge.Algorithm(), out));
  if (!challenge.qop.IsEmpty()) {
    // Raised before the count is written or hashed, so the first value for a challenge carries
    // 00000001 in both places.
    ++nonceCount;
    TRY(AppendQuoted(", qop=", challenge.qop.Text(), out));
    TRY(out.AppendAll({", nc=", NonceCountText()}));
    TRY(AppendQuoted(", cnonce=", cnonce.Text(), out));
  }
  SecureByteBuffer response;
  TRY(ComputeResponse(response));
  TRY(AppendQuoted(", response=", response.Text(), out));
  return challenge.opaque.IsEmpty() ? kOk : AppendQuoted(", opaque=", challenge.opaque.Text(), out);
}

Status DigestAuth::AppendQuoted(std::string_view start, std::string_view value, ByteBufferBase& out) {
  TRY(out.AppendAll({start, '"'}));
  for (const char c : value) {
    // These characters could end the header line early, so they are refused, while quotes and
    // backslashes are escaped: a"b is sent as a\"b. ComputeResponse hashes the values without the
    // escapes.
    if (c == '\r' || c == '\n' || c == '\0')
      return Refuse("Digest authentication error: invalid character in a value.");
    if (c == '"' || c == '\\') TRY(out.AppendByte('\\'));
    TRY(out.AppendByte(c));
  }
  return out.AppendByte('"');
}

// RFC 2617, 3.2.2.
Status DigestAuth::ComputeResponse(ByteBufferBase& out) const {
  SecureByteBuffer a1;
  TRY(HexMd5({user, ':', challenge.realm, ':', password}, a1));
  // For a session algorithm the first hash becomes the first piece of a second one, which also
  // takes in the nonce and cnonce.
  if (challenge.IsSessionAlgorithm()) TRY(HexMd5({a1, ':', challenge.nonce, ':', cnonce}, a1));

  ByteBuffer a2;
  if (challenge.qop.Equals("auth-int")) {
    TRY(HexMd5({body}, a2));
    TRY(HexMd5({method, ':', uri, ':', a2}, a2));
  } else {
    TRY(HexMd5({method, ':', uri}, a2));
  }

  // Without a qop the count and cnonce are not sent, so they stay out of the hash too. With one,
  // the server repeats the hash from the texts in the header, so both must match exactly.
  if (challenge.qop.IsEmpty()) return HexMd5({a1, ':', challenge.nonce, ':', a2}, out);
  return HexMd5({a1, ':', challenge.nonce, ':', NonceCountText(), ':', cnonce, ':', challenge.qop, ':', a2}, out);
}

ByteBuffer20 DigestAuth::NonceCountText() const {
  // Four bytes, highest first, give the eight digits that nc requires: 1 becomes 00000001, and 16
  // becomes 00000010.
  uint8_t count[sizeof(nonceCount)];
  StoreBE(nonceCount, count);
  ByteBuffer20 text;
  AppendHex(text, count).Ignore();  // It fits the inline storage.
  return text;
}

Status DigestAuth::Refuse(std::string_view text) {
  // Only a view is kept, so the text must outlive this object, as the literals passed here do.
  errorText = text;
  return kDigestRefused;
}

}  // namespace tamble
