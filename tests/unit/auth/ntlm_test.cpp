#include "auth/internal_ntlm.h"
#include "auth/ntlm_hashes.h"
#include "crypto/crypto_component.h"
#include "support/test.h"

namespace tamble {
namespace {

using Layout = ntlm::AuthenticateLayout;

const std::string kStart = "4e544c4d53535000 02000000";
const std::string kNoField = "0000000000000000";
const std::string kNonce = "0123456789abcdef";

/// A Challenge without a target name. The flags are in the byte order of the wire.
std::string Challenge(const std::string& flags, const std::string& rest = "") {
  return kStart + kNoField + flags + kNonce + rest;
}

std::string WithTargetInfo(const std::string& pairs) {
  uint8_t length[2];
  StoreLE(FromHex(pairs).size(), length);
  return Challenge("05028800", kNoField + ToHex(length) + ToHex(length) + "30000000" + pairs);
}

struct Client : InternalNtlm {
  explicit Client(std::string_view account = "Domain\\User") {
    REQUIRE_OK(SetCredentials(account, "Password"));
    REQUIRE_OK(GetToken(token, "NTLM", "server", {}));
  }
  Status Answer(const std::string& challenge) { return GetToken(token, "NTLM", "server", FromHex(challenge)); }
  std::string Field(size_t offset) const {
    ByteView payload;
    REQUIRE_OK(ntlm::MessageReader(token).ReadField(offset, payload));
    return ToHex(payload);
  }
  uint64_t Flags() const { return LoadLE(token.View().subspan(Layout::kFlags, 4)); }

  ByteBuffer token;
};

TEST_CASE("ntlm: the Negotiate message") {
  CHECK(ToHex(Client("User").token) ==
        ToHex(FromHex("4e544c4d53535000 01000000 078208a2" + kNoField + kNoField + "000000000000000f")));
  CHECK(ToHex(Client("DOM\\a\\b").token) ==
        ToHex(FromHex("4e544c4d53535000 01000000 079208a2 0300030028000000" + kNoField + "000000000000000f 444f4d")));
}

TEST_CASE("ntlm: the responses of MS-NLMP, 4.2") {
  Client client;
  client.UseNTLMV2 = false;
  REQUIRE_OK(client.Answer(Challenge("02020000")));  // Only OEM, and no extended session security.
  CHECK(client.Flags() == 0xA2008207);
  CHECK(client.Field(Layout::kNtResponse) == "67c43011f30298a2ad35ece64f16331c44bdbed927841f94");
  CHECK(client.Field(Layout::kLmResponse) == "98def7b87f88aa5dafe2df779688a172def11c7d5ccdef13");
  CHECK(client.Field(Layout::kUser) == "5500730065007200");

  ByteBuffer hash, key, response;
  REQUIRE_OK(NtHash("Password", hash));
  REQUIRE_OK(NtlmV2Hash(hash, "User", "Domain", key));
  CHECK(ToHex(key) == "0c868a403bfd7a93a3001ef22ef02e3f");
  REQUIRE_OK(NtlmV2Response(key, FromHex("aaaaaaaaaaaaaaaa"), FromHex(kNonce), response));
  CHECK(ToHex(response) == "86c35097ac9cec102554764a57cccc19aaaaaaaaaaaaaaaa");
}

TEST_CASE("ntlm: version 2 copies the target information, and has an LM response only without a target") {
  const std::string pairs = "020002004400010002005300";
  Client client;
  REQUIRE_OK(client.Answer(WithTargetInfo(pairs + "00000000 ffff")));
  CHECK(client.Flags() == 0xA2888205);
  CHECK(client.Field(Layout::kLmResponse).empty());
  CHECK(client.Field(Layout::kNtResponse).substr(2 * 44) == pairs + "0000000000000000");

  Client plain;
  REQUIRE_OK(plain.Answer(Challenge("01028800")));  // It claims target information, and ends before it.
  CHECK(plain.Flags() == 0xA2088205);
  CHECK(plain.Field(Layout::kLmResponse).size() == 2 * 24);
}

TEST_CASE("ntlm: a server certificate becomes the last pair") {
  ByteBuffer hash, bindings;
  REQUIRE_OK(HashOneShot(EngineId::kSha256, FromHex("3082"), hash));
  REQUIRE_OK(bindings.AssignAll({FromHex(kNoField + kNoField + "35000000"), "tls-server-end-point:", hash}));
  REQUIRE_OK(HashOneShot(EngineId::kMd5, bindings, hash));

  Client client;
  REQUIRE_OK(client.serverCertificate.Assign(FromHex("3082")));
  REQUIRE_OK(client.Answer(Challenge("01020000")));
  CHECK(client.Field(Layout::kNtResponse).ends_with("0a001000" + ToHex(hash) + "0000000000000000"));
}

TEST_CASE("ntlm: a Challenge that cannot be answered") {
  const struct {
    std::string challenge, why;
  } cases[] = {
      {"4e544c4d535350", "invalid signature"},
      {"4e544c4d53535000 01000000" + kNoField + "01020000" + kNonce, "invalid message type"},
      {kStart + kNoField + "01020000 0123456789abcd", "invalid message type"},
      {kStart + "02000200ffffffff 05020000" + kNonce, "invalid message type"},
      {Challenge("05028800", kNoField + "0500050030000000 00000000"), "invalid message type"},
      {WithTargetInfo("020002004400"), "invalid message type"},
      {WithTargetInfo("020009004400 00000000"), "invalid message type"},
      {WithTargetInfo("0200f0ff" + std::string(size_t{2} * 0xFFF0, '1') + "00000000"), "invalid message type"},
      {Challenge("00020000"), "no charset negotiated"},
      {Challenge("01000000"), "no NTLM version negotiated"},
  };
  for (const auto& c : cases) {
    Client client;
    CHECK(client.Answer(c.challenge) == kFailed);
    CHECK(client.ErrorText() == "Could not process server's NTLM authentication token: " + c.why + ".");
    CHECK(client.token.IsEmpty());
  }
}

TEST_CASE("ntlm: the trace shows all but the secrets") {
  Client client;
  REQUIRE_OK(client.Answer(WithTargetInfo("020002004445 0900010046 00000000")));
  const std::string trace(client.TraceText());
  CAPTURE(trace);
  for (const char* line :
       {"protocol=\"NTLM\", user=\"User\", domain=\"Domain\", password(len)=\"******\", server=\"server\"",
        "\tSupplied Domain: Domain\r\n\tRaw Data: TlRMTVNTUAABAAAA",
        "\tFlags: 0x880205\r\n\tChallenge: 0123456789abcdef\r\n"
        "\tTarget Information: Type: 2 (Domain name), Data: DE\tType: 9, Data: F\t\r\n\tRaw Data: TlRMTVNTUAACAAAA",
        "\tOS Version: Version 0.0 (Build 0); NTLM Current Revision 15\r\n\tDomain Name: Domain\r\n\tUser: User\r\n"
        "\tNTLM/NTLMv2 Response: ******\r\n\tRaw Data: ******\r\nFinished getting authentication token.\r\n"}) {
    CHECK(Contains(trace, line));
  }
}

}  // namespace
}  // namespace tamble
