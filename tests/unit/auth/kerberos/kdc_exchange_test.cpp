// What a real KDC never says. tests/system/test_kerberos.py has the exchanges with a real one.

#include "framework/file_handle.h"
#include "support/kerberos_messages.h"
#include "support/temporary_directory.h"
#include "support/test.h"

namespace tamble {
namespace {

using enum EncType;
using namespace krb;

Bytes Entry(EncType type, const Bytes& salt = "", const Bytes& params = "") {
  return Sequence(Field(0, Integer(type)) + Field(1, salt.empty() ? "" : Octets(salt)) +
                  Field(2, params.empty() ? "" : Octets(params)));
}
Bytes Hints(const Bytes& entries, int32_t type = 19) { return PaData(type, Sequence(entries)); }

Key PasswordKey(EncType type, const Bytes& salt = "Ralice", const Bytes& params = "", Bytes password = "secret") {
  if (type == kRc4Hmac) password = {"s\0e\0c\0r\0e\0t\0", 12};
  Component errors;
  ByteBuffer key;
  REQUIRE_OK(StringToKey(type, AsBytes(password), AsBytes(salt), AsBytes(params), key, errors));
  return {type, Str(key)};
}

std::vector<KerberosFields> PaDataOf(const Client& client) {
  KerberosFields request;
  Asn1Node list;
  std::vector<KerberosFields> all;
  REQUIRE_OK(request.ParseMessage(client.request));
  if (list.Parse(request[3]).Failed()) return all;
  for (const BerElement& element : list) REQUIRE_OK(all.emplace_back().Parse(element));
  return all;
}

/// Whether the request has a timestamp that this key opens.
bool ProvesKey(Client& client, const Key& key) {
  EncryptedData data;
  Asn1Node element;
  ByteBuffer plaintext;
  return element.Parse(PaDataOf(client).at(0)[2].Content()).Ok() && ParseEncryptedData(element, data).Ok() &&
         data.type == key.type &&
         KerberosDecrypt(key.type, data.cipher, AsBytes(key.bytes), KeyUsage::kEncTimestamp, plaintext, client.errors)
             .Ok();
}

Bytes AsRep(const Client& client, const Key& key, const Key& sessionKey, const Bytes& paData = "") {
  return KdcReply(11, key.Seal(KeyUsage::kAsReply, client.ReplyPart(sessionKey)), paData);
}

TEST_CASE("kerberos: a user's name gives the user and the realm") {
  const std::string_view kCases[][3] = {{"u@R", "u", "R"}, {"R/u", "u", "R"}, {"u", "u", ""}, {"a/b@R", "a/b", "R"}};
  KerberosSettings settings;
  for (const auto& c : kCases) {
    REQUIRE_OK(settings.SetUser(c[0]));
    CHECK_EQ(settings.user.Text(), c[1]);
    CHECK_EQ(settings.realm.Text(), c[2]);
  }
}

TEST_CASE("kerberos: the timestamp is under the first hinted type that is allowed, with that hint's salt") {
  const Bytes twice = BigEndian(2, 4);
  const struct {
    std::string_view allowed;
    Bytes hints;
    Key key;
  } kCases[] = {
      {"*", "", PasswordKey(kRc4Hmac)},
      {"*", PaData(2, "") + PaData(133, "cookie") + PaData(19, "no DER"), PasswordKey(kRc4Hmac)},
      {"des-cbc-md5,aes128-cts-hmac-sha1-96", PaData(3, "salt"), PasswordKey(kDesCbcMd5, "salt")},
      {"*", Hints(Entry(kDesCbcMd5, "old"), 11), PasswordKey(kDesCbcMd5, "old")},
      {"AES128-cts-hmac-sha1-96", Hints(Entry(kDesCbcMd5, "no") + Entry(kAes128Sha1, "yes", twice)),
       PasswordKey(kAes128Sha1, "yes", twice)},
  };
  for (const auto& c : kCases) {
    Client client(c.allowed);
    REQUIRE_OK(client.exchange.Advance(client.request));
    CHECK(PaDataOf(client).empty());
    REQUIRE_OK(client.Receive(KrbError(25, c.hints)));
    CHECK(ProvesKey(client, c.key));
    CHECK_OK(client.Receive(AsRep(client, c.key, KeyOf(kRc4Hmac, 's'))));
  }
}

TEST_CASE("kerberos: the default salt has no slash, and the password is taken from its code page") {
  Client client("des-cbc-md5");
  client.errors.CodePage = 1252;
  REQUIRE_OK(client.settings.SetUser("alice/admin@R"));
  REQUIRE_OK(client.settings.password.AssignString("\xF6"));
  REQUIRE_OK(client.exchange.Advance(client.request));
  REQUIRE_OK(client.Receive(KrbError(25)));
  CHECK(ProvesKey(client, PasswordKey(kDesCbcMd5, "Raliceadmin", "", "\xC3\xB6")));
}

TEST_CASE("kerberos: a whole exchange, after which the next begins afresh") {
  const Key granting = KeyOf(kDesCbcMd5, 'g');
  Client client;
  client.settings.includePac = true;
  client.settings.kdcOptions = 0xFFFFFFFF;
  for (int round = 0; round < 2; ++round) {
    client.exchange.Clear();
    REQUIRE_OK(client.exchange.Advance(client.request));
    REQUIRE_EQ(PaDataOf(client).size(), 1);
    CHECK(PaDataOf(client)[0].Holds(1, 128));
    CHECK_EQ(ToHex(client.RequestBody()[0].Content()), "00d7fffff4");

    REQUIRE_OK(client.Receive(AsRep(client, PasswordKey(kDesCbcMd5), granting)));
    CHECK_EQ(ToHex(client.RequestBody()[0].Content()), "00ffffffff");
    const Key service = KeyOf(kAes256Sha1, 's');
    REQUIRE_OK(client.Receive(KdcReply(13, granting.Seal(KeyUsage::kTgsReply, client.ReplyPart(service)))));
    CHECK_EQ(client.exchange.State(), KerberosMessageState::kDone);
    CHECK_EQ(client.context.sessionKey.Text(), service.bytes);
  }
}

TEST_CASE("kerberos: without any hint, the reply's own type picks the keytab's key") {
  const Key key = KeyOf(kAes128Sha1, 'k');
  const TemporaryDirectory folder;
  const Bytes file =
      kKeytabStart + KeytabRecord("alice", "R", 1, KeyOf(kRc4Hmac, 'x')) + KeytabRecord("alice", "r", 1, key);
  REQUIRE_OK(WriteBufferToFile(folder / "keytab", AsBytes(file)));
  Client client;
  REQUIRE_OK(client.keytab.SetFile(folder / "keytab"));
  REQUIRE_OK(client.exchange.Advance(client.request));
  CHECK_EQ(client.Receive(AsRep(client, PasswordKey(kDesCbcMd5), key)), kKerberosIntegrity);
  CHECK_OK(client.Receive(AsRep(client, key, key)));
  CHECK_EQ(client.settings.realm.Text(), "r");
}

TEST_CASE("kerberos: forged and misplaced replies end the exchange") {
  const Key key = PasswordKey(kRc4Hmac);
  Client client("rc4-hmac,aes128-cts-hmac-sha1-96");
  const auto restart = [&] {
    client.exchange.Clear();
    REQUIRE_OK(client.exchange.Advance(client.request));
  };
  const auto refusal = [&](const Bytes& reply) {
    const Status status = client.Receive(reply);
    const std::string text = std::to_string(status.Code()) + ' ' + std::string(client.errors.ErrorText());
    restart();
    return text;
  };
  const std::string noMatch = "953 Cannot find encryption type match with server.";
  const std::string preauthRequired =
      "952 Received KRB-ERROR response. Error Code: 0x19 (KDC_ERR_PREAUTH_REQUIRED). "
      "Additional preauthentication required.";

  restart();
  const Bytes recorded = AsRep(client, key, key);
  CHECK_EQ(refusal(KdcReply(13, key.Seal(KeyUsage::kAsReply, client.ReplyPart(key)))), "1 Error response");
  CHECK_EQ(refusal(recorded), "1 Error response");
  CHECK_EQ(refusal(""), "1 Error response");
  CHECK_EQ(refusal(AsRep(client, KeyOf(kRc4Hmac, 'x'), key)), "953 Integrity check error.");
  CHECK_EQ(refusal(AsRep(client, PasswordKey(kDesCbcMd5), key)), noMatch);
  CHECK_EQ(refusal(KdcReply(11, Sequence(Field(0, Integer(16)) + Field(2, Octets(""))))),
           "954 Unsupported encryption type.");
  CHECK_EQ(refusal(KrbError(25, Hints(Entry(kDesCbcMd5)))), noMatch);
  CHECK_EQ(refusal(KrbError(25, Hints(Entry(kAes128Sha1, "", BigEndian(0, 4))))), "954 Unsupported encryption type.");
  CHECK_EQ(refusal(KrbError(43)), "952 Received KRB-ERROR response. Error Code: 0x2b (UNKNOWN). UNKNOWN.");

  REQUIRE_OK(client.Receive(KrbError(25)));
  CHECK_EQ(refusal(KrbError(25)), preauthRequired);
  REQUIRE_OK(client.Receive(AsRep(client, key, key)));
  CHECK_EQ(refusal(KrbError(25)), preauthRequired);
}

}  // namespace
}  // namespace tamble
