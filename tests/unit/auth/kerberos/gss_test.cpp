// tests/system/test_kerberos.py exchanges these tokens with another implementation.

#include "auth/kerberos/ap_acceptor.h"
#include "auth/kerberos/ap_reply.h"
#include "auth/kerberos/gss_tokens.h"
#include "framework/date_format.h"
#include "support/kerberos_messages.h"
#include "support/test.h"

namespace tamble {
namespace {

using enum EncType;
using namespace krb;

struct Party {
  explicit Party(const Key& key) {
    context.encType = key.type;
    REQUIRE_OK(context.gssKey.AssignString(key.bytes));
  }

  std::string Outcome(Status status) const {
    return status.Ok() ? "OK" : std::to_string(status.Code()) + ' ' + std::string(errors.ErrorText());
  }

  /// Feeds the input in pieces of that size, and collects the output.
  Status InPieces(Status (GssTokens::*operation)(ByteView, bool, ByteBufferBase&), const Bytes& input, size_t size) {
    collected.clear();
    for (size_t at = 0; at <= input.size(); at += size) {
      TRY((tokens.*operation)(AsBytes(input.substr(at, size)), at + size > input.size(), out));
      collected += out.Text();
    }
    return kOk;
  }

  GssContext context;
  Component errors;
  GssTokens tokens{context, errors};
  ByteBuffer out;
  Bytes collected;
};

TEST_CASE("kerberos: tokens in pieces are the whole tokens, wherever they are cut") {
  for (const EncType type : {kAes128Sha1, kAes256Sha384}) {
    Party party(KeyOf(type, 'k'));
    for (const size_t length : {0, 1, 16, 17, 70}) {
      for (const size_t size : {1, 16, 33, 200}) {
        CAPTURE(length);
        CAPTURE(size);
        Bytes message;
        while (message.size() < length) message += static_cast<char>(message.size());

        REQUIRE_OK(party.InPieces(&GssTokens::GssGetMicBlock, message, size));
        CHECK_OK(party.tokens.GssVerifyMic(AsBytes(party.collected), AsBytes(message)));
        REQUIRE_OK(party.InPieces(&GssTokens::GssWrapBlock, message, size));
        CHECK_OK(party.tokens.GssUnwrap(AsBytes(party.collected), party.out));
        CHECK_EQ(party.out.Text(), message);

        REQUIRE_OK(party.tokens.GssWrap(AsBytes(message), party.out));
        Bytes token = Str(party.out);
        CHECK_OK(party.InPieces(&GssTokens::GssUnwrapBlock, token, size));
        CHECK_EQ(party.collected, message);
        token.back() ^= 1;
        CHECK_EQ(party.Outcome(party.InPieces(&GssTokens::GssUnwrapBlock, token, size)), "953 Integrity check error.");
      }
    }
    CHECK_EQ(party.context.sequenceNumber, 60);
  }
}

TEST_CASE("kerberos: a token with a wrong header is refused") {
  const Key key = KeyOf(kAes128Sha1, 'k');
  Party party(key);
  REQUIRE_OK(party.tokens.GssGetMic(AsBytes("m"), party.out));
  const Bytes mic = Str(party.out);
  REQUIRE_OK(party.tokens.GssWrap(AsBytes("m"), party.out));
  const Bytes wrap = Str(party.out);

  const struct {
    size_t offset;
    char flip;
    std::string mic, wrap;
  } kCases[] = {
      {1, 1, "Invalid MIC token id", "Invalid Wrap token id"},
      {2, 2, "Invalid MIC token", "Invalid Wrap token: not sealed"},
      {2, 1, "Invalid checksum in the MIC Token", "Integrity check error."},
      {3, 1, "Invalid MIC token filler", "Invalid Wrap token Filler"},
      {5, 1, "Invalid MIC token filler", "Wrap token with non-zero EC field is not supported"},
      {7, 28, "Invalid MIC token filler", "Wrap token with non-zero RCC field is not supported"},
      {15, 1, "Invalid checksum in the MIC Token", "Wrap token contains inconsistent header content"},
  };
  for (const auto& c : kCases) {
    Bytes badMic = mic;
    Bytes badWrap = wrap;
    badMic[c.offset] ^= c.flip;
    badWrap[c.offset] ^= c.flip;
    CHECK_EQ(party.Outcome(party.tokens.GssVerifyMic(AsBytes(badMic), AsBytes("m"))), "953 " + c.mic);
    CHECK_EQ(party.Outcome(party.tokens.GssUnwrap(AsBytes(badWrap), party.out)), "953 " + c.wrap);
    CHECK_EQ(party.Outcome(party.InPieces(&GssTokens::GssUnwrapBlock, badWrap, 7)), "953 " + c.wrap);
  }

  CHECK_EQ(party.Outcome(party.tokens.GssVerifyMic(AsBytes(mic).first(15), {})), "953 Invalid MIC token: too short");
  CHECK_EQ(party.tokens.GssVerifyMic(AsBytes(mic).first(16), AsBytes("m")), kKerberosIntegrity);
  for (const size_t length : {15, 59}) {
    CHECK_EQ(party.Outcome(party.InPieces(&GssTokens::GssUnwrapBlock, wrap.substr(0, length), 7)),
             "202 Invalid Wrap token: too short");
  }
  REQUIRE_OK(KerberosEncrypt(key.type, AsBytes("short"), AsBytes(key.bytes), KeyUsage::kInitiatorSeal, party.out,
                             party.errors));
  CHECK_EQ(party.Outcome(party.tokens.GssUnwrap(AsBytes(wrap.substr(0, 16) + Str(party.out)), party.out)),
           "953 Invalid Wrap token: too short");
}

TEST_CASE("kerberos: a type whose checksum has no key makes and takes no MIC token") {
  const auto bareHeader = FromHex("040400ffffffffff 0000000000000000");
  const std::tuple<Key, Status, Status> kCases[] = {{KeyOf(kDesCbcMd5, 'k'), kGssNotSupported, kGssNotSupported},
                                                    {KeyOf(kRc4Hmac, 'k'), kGssNotSupported, kOk},
                                                    {{EncType{99}, "k"}, kUnsupportedEncType, kUnsupportedEncType}};
  for (const auto& [key, mic, wrap] : kCases) {
    Party party(key);
    CHECK_EQ(party.tokens.GssGetMic({}, party.out), mic);
    CHECK_EQ(party.tokens.GssVerifyMic(bareHeader, {}), mic);
    ByteBuffer token = BufferOf(FromHex("050402ff00000000 0000000000000000"));
    CHECK_EQ(party.tokens.GssWrap({}, token), wrap);
    CHECK_EQ(party.tokens.GssUnwrap(token, party.out), wrap);
    CHECK_EQ(party.tokens.GssWrapBlock({}, true, party.out), kGssNotSupported);
    CHECK_EQ(party.tokens.GssVerifyMicBlock(bareHeader, {}, true), kGssNotSupported);
  }
}

const Key kServiceKey = KeyOf(kAes128Sha1, 'k');
const Key kSessionKey = KeyOf(kRc4Hmac, 's');

Bytes MinutesFromNow(int64_t minutes) {
  ByteBuffer text;
  REQUIRE_OK(FormatDateTime(text, "yyyyMMddHHmmss'Z'", UnixMsToDateFields(UtcNowUnixMs() + minutes * kMsPerMinute)));
  return Element(tag::kGeneralizedTime, Str(text));
}

/// Times are minutes from now.
struct ApReq {
  Bytes Token() const {
    const Bytes ticket = Message(3, Field(1, kSessionKey.Encoded()) + Field(2, Octets("R")) + Field(3, Name("alice")) +
                                        Field(6, MinutesFromNow(start)) + Field(7, MinutesFromNow(end)));
    const Bytes proof = Message(2, Field(0, Integer(version)) + Field(1, Octets(realm)) + Field(2, Name(client)) +
                                       Field(4, Integer(0)) + Field(5, MinutesFromNow(sent)) + more);
    return ApReqToken(options, serviceKey.Seal(KeyUsage::kTicket, ticket),
                      kSessionKey.Seal(KeyUsage::kApAuthenticator, proof));
  }

  uint8_t options = 0;
  Key serviceKey = kServiceKey;
  int start = 0, end = 60, sent = 0, version = 5;
  Bytes client = "alice", realm = "R", more = "";
};

struct Acceptor : Party {
  Acceptor() : Party(KeyOf(kAes256Sha1, 'o')) {
    const Bytes other = KeytabRecord("other", "R", 1, KeyOf(kAes128Sha1, 'x'));
    REQUIRE_OK(keytab.Parse(AsBytes(kKeytabStart + other + KeytabRecord("host", "R", 1, kServiceKey))));
  }
  std::string Accept(const Bytes& token, AcceptOptions options = {}) {
    return Outcome(AcceptApReq(AsBytes(token), keytab, options, context, out, errors));
  }

  Keytab keytab;
};

TEST_CASE("kerberos: an AP-REQ is accepted only from the ticket's client, in time") {
  const std::string skew = "202 Client time and Server time differs by more than the allowable clock skew";
  const std::pair<ApReq, std::string> kCases[] = {
      {{.start = 4, .end = -4, .sent = 4}, "OK"},
      {{.sent = -4}, "OK"},
      {{.sent = 6}, skew},
      {{.sent = -6}, skew},
      {{.end = -6}, "202 The ticket has expired"},
      {{.start = 6}, "202 The ticket is not yet valid"},
      {{.client = "admin"}, "202 The ticket and authenticator do not match"},
      {{.realm = "S"}, "202 The ticket and authenticator do not match"},
      {{.version = 4}, "202 Invalid authenticator-vno"},
      {{.options = 0x40}, "202 Use-session-key is not supported"},
      {{.serviceKey = KeyOf(kAes128Sha1, 'x')}, "953 Integrity check error."},
      {{.serviceKey = KeyOf(kAes256Sha1, 'k')}, "202 Invalid keytab file"},
  };
  Acceptor acceptor;
  for (const auto& [request, expected] : kCases) CHECK_EQ(acceptor.Accept(request.Token()), expected);
  CHECK_EQ(acceptor.Accept(ApReq{.end = -9, .sent = 9}.Token(), {.checkTimes = false}), "OK");
  CHECK_EQ(acceptor.Accept(ApReq().Token().substr(1)), "202 Invalid AP-REQ");
}

TEST_CASE("kerberos: acceptance settles the key for the tokens") {
  Acceptor acceptor;
  const Key subkey = KeyOf(kAes128Sha256, 'u');
  for (const auto& [more, key] : {std::pair(Bytes(), kSessionKey), {Field(6, subkey.Encoded()), subkey}}) {
    REQUIRE_EQ(acceptor.Accept(ApReq{.more = more}.Token()), "OK");
    CHECK(acceptor.out.IsEmpty());
    CHECK_EQ(acceptor.context.encType, key.type);
    CHECK_EQ(Str(acceptor.context.TokenKey()), key.bytes);
  }

  const auto data = [](int32_t type, const Bytes& content) {
    return Sequence(Sequence(Field(0, Integer(type)) + Field(1, Octets(content))));
  };
  const Bytes offers = data(1, data(129, Sequence(Integer(26) + Integer(kAes256Sha384) + Integer(kAes128Sha1))));
  REQUIRE_EQ(acceptor.Accept(ApReq{.options = 0x20, .more = Field(8, offers)}.Token()), "OK");

  Party initiator(kSessionKey);
  RecordedLog log;
  REQUIRE_OK(initiator.context.sessionKey.AssignString(kSessionKey.bytes));
  REQUIRE_OK(ParseApRepToken(acceptor.out, initiator.context, log, initiator.errors));
  CHECK_EQ(initiator.context.apRepSubkeyType, kAes256Sha384);
  CHECK_EQ(initiator.context.gssKey.Text(), acceptor.context.gssKey.Text());
  CHECK_EQ(initiator.context.apRepSequenceNumber, acceptor.context.apRepSequenceNumber);
  CHECK_EQ(initiator.Outcome(ParseApRepToken(AsBytes(ApReq().Token()), initiator.context, log, initiator.errors)),
           "202 Error response");
}

}  // namespace
}  // namespace tamble
