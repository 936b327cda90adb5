/*
 * Checks the Authorization value that DigestAuth builds from a server's challenge, against
 * published examples and against odd or hostile input. The fixture parses the challenge, sets user
 * and request, and requires all three to succeed; a refusal therefore shows up only when `Value`
 * builds the answer. `Value` returns either the header value or the error text, so one comparison
 * serves both outcomes.
 */
#include "auth/digest_auth.h"

#include "support/test.h"

namespace tamble {
namespace {

using namespace std::string_view_literals;

struct Digest : DigestAuth {
  explicit Digest(std::string_view challenge, std::string_view user = "u", std::string_view password = "p") {
    REQUIRE_OK(ParseChallenge(challenge));
    REQUIRE_OK(SetCredentials(user, password));
    REQUIRE_OK(SetRequest("GET", "/dir/index.html", {}));
  }

  /// The header value, or else the error text.
  std::string Value(bool withAlgorithm = false) {
    ByteBuffer out;
    const Status status = BuildAuthorization(out, withAlgorithm);
    if (status.Ok()) return std::string(out.Text());
    CHECK(status == kDigestRefused);
    // A refusal must not leave half a header value behind.
    CHECK(out.IsEmpty());
    return std::string(ErrorText());
  }
};

TEST_CASE("digest: the examples of RFC 2617, 3.5 and RFC 7616, 3.9.1") {
  Digest old(R"(realm="testrealm@host.com", qop="auth,auth-int", nonce="dcd98b7102dd2f0e8b11d0f600bfb0c093", )"
             R"(opaque="5ccc069c403ebaf9f0171e9517f40e41")",
             "Mufasa", "Circle Of Life");
  // The client nonce is random, so it is replaced by the published one to make the response
  // predictable.
  CHECK(old.cnonce.Length() == 8);
  old.cnonce = {};
  REQUIRE_OK(old.cnonce.AssignString("0a4f113b"));
  CHECK(old.Value(true) ==
        R"(Digest username="Mufasa", realm="testrealm@host.com", nonce="dcd98b7102dd2f0e8b11d0f600bfb0c093", )"
        R"(uri="/dir/index.html", algorithm="md5", qop="auth", nc=00000001, cnonce="0a4f113b", )"
        R"(response="6629fae49393a05397450978507c4ef1", opaque="5ccc069c403ebaf9f0171e9517f40e41")");
  // A second answer to the same nonce raises the count to 2 and keeps the client nonce. Without
  // the flag no algorithm is written, as the challenge named none.
  CHECK(Contains(old.Value(), R"(uri="/dir/index.html", qop="auth", nc=00000002, cnonce="0a4f113b")"));

  Digest recent(R"(realm="http-auth@example.org", qop="auth, auth-int", algorithm=MD5, )"
                R"(nonce="7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v")",
                "Mufasa", "Circle of Life");
  REQUIRE_OK(recent.cnonce.AssignString("f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ"));
  CHECK(Contains(recent.Value(), R"(response="8ca523f5e9506fed4657c9700eebdbec")"));
}

TEST_CASE("digest: reading a challenge") {
  // The first known qop counts, so "auth-int,auth" gives auth-int and "other, auth" gives auth.
  // Needless escapes vanish: c\d is read as cd and written so. Where several challenges share one
  // line, parameters of another scheme or of an unknown algorithm must not mix with the usable
  // ones. The last row needs the sv suffix, or the text would end at its zero byte.
  const struct {
    std::string_view challenge, expected;
  } cases[] = {
      {R"(Realm = "a, b=c" , stale, NONCE = n ,x=y)", R"(realm="a, b=c", nonce="n", uri="/dir/index.html", response=)"},
      {R"(realm="a\"b\\c\d", nonce="n)", R"(realm="a\"b\\cd", nonce="n", )"},
      {R"(nonce=n, qop="auth-int,auth")", R"(qop="auth-int")"},
      {R"(nonce=n, qop="other, auth")", R"(qop="auth")"},
      {R"(nonce=n, qop=auth, algorithm=MD5-sess)", R"(algorithm="MD5-sess")"},
      {R"(realm=a, nonce=n, Basic realm=b, nonce=x)", R"(realm="a", nonce="n")"},
      {R"(realm=a, nonce=n, Digest realm=b, nonce=x, algorithm=SHA-256)", R"(realm="a", nonce="n")"},
      {R"(nonce=x, algorithm=SHA-256, Digest realm=a, nonce=n)", R"(realm="a", nonce="n")"},
      {R"(nonce=n, qop=Auth)", "Digest authentication error: unknown qop value."},
      {R"(nonce=n, algorithm=SHA-256)", "Digest authentication error: unknown algorithm value."},
      {"nonce=\"n\rX: y\"", "invalid character"},
      {"nonce=n, opaque=a\0b"sv, "invalid character"},
  };
  for (const auto& c : cases) {
    const std::string value = Digest(c.challenge).Value();
    CAPTURE(value);
    CHECK(Contains(value, c.expected));
  }
}

TEST_CASE("digest: the user's name") {
  // An empty result means neither a header nor an error text: without a user or a nonce there is
  // nothing to answer.
  CHECK(Digest("nonce=n", "").Value().empty());
  CHECK(Digest("realm=a").Value().empty());
  CHECK(Digest("nonce=n", R"(D\u")").Value().starts_with(R"(Digest username="D\\u\"", )"));
  // A line break in the name would otherwise start a header line of its own.
  CHECK(Contains(Digest("nonce=n", "u\nX: y").Value(), "invalid character"));
}

TEST_CASE("digest: an unknown algorithm gives way to a known one only within one answer") {
  Digest digest("nonce=first");
  REQUIRE_OK(digest.ParseChallenge("nonce=second, algorithm=SHA-256"));
  // Building the value ends this answer. The next challenge with an unknown algorithm then no
  // longer falls back on "first" but is refused.
  CHECK(Contains(digest.Value(), "first"));
  REQUIRE_OK(digest.ParseChallenge("nonce=third, algorithm=SHA-256"));
  CHECK(Contains(digest.Value(), "unknown algorithm"));
}

}  // namespace
}  // namespace tamble
