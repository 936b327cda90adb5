#include "auth/kerberos/credential_cache.h"
#include "auth/kerberos/krb5_config.h"
#include "framework/file_handle.h"
#include "support/kerberos_messages.h"
#include "support/temporary_directory.h"
#include "support/test.h"

namespace tamble {
namespace {

using enum EncType;
using namespace krb;

TEST_CASE("kerberos: a keytab gives the key of the right realm, principal and version") {
  const auto entry = [](const Bytes& name, const Bytes& realm, uint8_t version, char key, const Bytes& tail = "") {
    return KeytabRecord(name, realm, version, KeyOf(kAes128Sha1, key), tail);
  };
  const Bytes hole = BigEndian(static_cast<uint32_t>(-9), 4) + Bytes(9, 0);
  const Bytes file = kKeytabStart + entry("bob", "A", 9, 'a') + hole + entry("alice", "A", 1, 'b', "xy") +
                     entry("alice", "A", 0, 'c', BigEndian(256, 4) + "more") +
                     entry("alice", "A", 2, 'd', BigEndian(0, 4)) + entry("alice", "B", 1, 'e') + BigEndian(0, 4) +
                     "whatever follows the end";
  Keytab keytab;
  REQUIRE_OK(keytab.Parse(AsBytes(file)));
  CHECK_EQ(keytab.EntryCount(), 5);

  const struct {
    std::string_view realm, principal;
    int32_t version;
    char key;
  } kCases[] = {{"A", "alice", 0, 'c'}, {"a", "alice", 1, 'b'}, {"A", "alice", 2, 'd'}, {"A", "alice", 7, 'b'},
                {"B", "alice", 0, 'e'}, {"A", "carol", 0, 'a'}, {"A", "carol", 2, 'd'}, {"C", "carol", 0, 'a'}};
  for (const auto& c : kCases)
    CHECK_EQ(keytab.SelectKey(kAes128Sha1, c.realm, c.principal, c.version)->key.ByteAt(0), c.key);
  CHECK_EQ(keytab.SelectKey(kRc4Hmac, "A", "alice"), nullptr);

  REQUIRE_OK(keytab.SetFile(""));
  CHECK_EQ(keytab.SelectKey(kAes128Sha1, "A", "alice"), nullptr);

  Bytes overrun = entry("bob", "A", 1, 'a');
  --overrun[3];
  CHECK_EQ(keytab.Parse(AsBytes(kKeytabStart + overrun + overrun)), kNotEnoughData);
}

TEST_CASE("kerberos: a keytab of version 1 counts the realm and has no name type") {
  const Bytes name = BigEndian(3, 2) + Counted(2, "R") + Counted(2, "HTTP") + Counted(2, "web");
  Keytab keytab;
  REQUIRE_OK(keytab.Parse(
      AsBytes("\x05\x01" + Counted(4, name + BigEndian(4, 5) + BigEndian(3, 2) + Counted(2, "8 bytes!")))));
  const KeytabEntry* entry = keytab.SelectKey(kDesCbcMd5, "", "");
  REQUIRE(entry != nullptr);
  CHECK_EQ(entry->principal.Text(), "HTTP/web");
  CHECK_EQ(entry->keyVersion, 4);
  CHECK_EQ(entry->key.Text(), "8 bytes!");
}

Bytes CacheName(std::initializer_list<Bytes> components, const Bytes& realm = "R") {
  Bytes name = BigEndian(1, 4) + BigEndian(components.size(), 4) + Counted(4, realm);
  for (const Bytes& component : components) name += Counted(4, component);
  return name;
}

const Bytes kCacheStart = "\x05\x04" + Counted(2, BigEndian(1, 2) + Counted(2, Bytes(8, 0))) + CacheName({"alice"});
const Bytes kNoEntries = BigEndian(0, 4);

Bytes OneEntry(const Bytes& data) { return BigEndian(1, 4) + BigEndian(2, 2) + Counted(4, data); }

Bytes Credential(const Bytes& client, const Bytes& service, const Bytes& ticket, const Bytes& key = "key",
                 const Bytes& lists = OneEntry("IPv4") + OneEntry("data")) {
  return CacheName({client}) + CacheName({service, "R"}) + BigEndian(17, 2) + Counted(4, key) + Bytes(21, 0) + lists +
         Counted(4, ticket) + Counted(4, "");
}

/// The ticket that is found, or the failure.
std::string Load(const std::string& name, std::string_view user) {
  RecordedLog log;
  Component errors;
  CredentialCache cache(user, user.empty() ? "" : "R", log, errors);
  if (const Status status = cache.Load(name); status.Failed()) {
    return std::to_string(status.Code()) + ' ' + std::string(errors.ErrorText());
  }
  return cache.FindCachedCredential() != nullptr ? Str(cache.FindCachedCredential()->ticket) : "none";
}

TEST_CASE("kerberos: a credential cache gives the user's ticket-granting ticket, or says what is wrong with it") {
  const Bytes mixed = kCacheStart + Credential("alice", "krbtgt", "a setting", "") +
                      Credential("bob", "krbtgt", "bob's") + Credential("alice", "HTTP", "service") +
                      Credential("alice", "krbtgt", "alice's") + Credential("carol", "HTTP", "carol's");
  const std::tuple<Bytes, std::string_view, std::string> kCases[] = {
      {mixed, "alice", "alice's"},
      {mixed, "carol", "carol's"},
      {mixed, "", "bob's"},
      {"\x05\x03", "", "202 Unsupported Credential Cache version: 1283"},
      {"\x05\x04\x01\x01", "", "202 Invalid Credentials Cache"},
      {kCacheStart, "", "202 No valid credential entries fount in the kerberos cache file"},
      {kCacheStart + CacheName({}), "", "202 No principal name components"},
      {kCacheStart + Bytes(8, '\xFF'), "", "202 No realm or principal"},
      {kCacheStart + Credential("a", "b", "t", "k", OneEntry("five!") + kNoEntries), "", "202 Invalid address length"},
      {kCacheStart + Credential("a", "b", "t", "k", kNoEntries + BigEndian(1, 4) + Bytes(6, 1)), "",
       "202 Invalid authorization data length"},
      {mixed.substr(0, mixed.size() - 1), "alice", "1080 "},
  };
  const TemporaryDirectory folder;
  CHECK_EQ(Load(folder / "cache", ""), "202 Invalid credentials cache file name");
  for (const auto& [file, user, expected] : kCases) {
    REQUIRE_OK(WriteBufferToFile(folder / "cache", AsBytes(file)));
    CHECK_EQ(Load(folder / "cache", user), expected);
  }
}

TEST_CASE("kerberos: a folder of caches is searched for the user, and its primary file cannot lead out of it") {
  const TemporaryDirectory folder;
  const std::string name = "DIR:" + folder.path.string();
  const auto write = [&](std::string_view file, const Bytes& bytes) {
    REQUIRE_OK(WriteBufferToFile(folder / file, AsBytes(bytes)));
  };
  write("a", "not a cache");
  write("b", kCacheStart + Credential("bob", "krbtgt", "bob's"));
  write("c", kCacheStart + Credential("alice", "krbtgt", "alice's"));
  CHECK_EQ(Load(name, "alice"), "alice's");
  CHECK_EQ(Load(name, "carol"), "none");
  CHECK_EQ(Load(name, ""), "202 No primary file is founded in the specified credential cache directory");
  write("primary", "b\r\n");
  CHECK_EQ(Load(name, ""), "bob's");
  for (const Bytes path : {"./b", ".\\b", "b:stream"}) {
    write("primary", path);
    CHECK_EQ(Load(name, ""), "202 Invalid credentials cache file name");
  }
}

TEST_CASE("kerberos: krb5.conf names the realm and its KDCs") {
  Krb5Config config;
  Component errors;
  REQUIRE_OK(
      config.Parse("# comment\r\n[logging]\rnot looked at\n"
                   "[libdefaults]\n default_realm = OLD\n\tDefault_Realm=R ; comment\n"
                   "[Realms]\nR = {\nkdc = other section\n}\n"
                   "[realms]\nkdc = outside\n}\nR = {\n KDC = host:750 # comment\n ;kdc = no\n kdc = second\n} \n"
                   "kdc = outside\nS = {\ndefault_domain = s.test\n}\n"
                   "[domain_realm]\n.r.test = R\n[capaths]\nR = {\nS = .\n}\n",
                   errors));
  CHECK_EQ(config.defaultRealm.Text(), "R");
  CHECK_EQ(config.FirstKdc("r"), "host:750");
  CHECK_EQ(config.FirstKdc("S"), "");
  CHECK_EQ(config.realms[0].kdc.Count(), 2);
  CHECK_EQ(config.realms[1].defaultDomain.Text(), "s.test");
  CHECK_EQ(config.domainRealm.At(1), "R");
  CHECK_EQ(config.capaths[0].values.At(0), ".");

  CHECK_EQ(config.Parse("[libdefaults]\nno equals sign\n", errors), kKerberosInvalid);
  CHECK_EQ(errors.ErrorText(), "Invalid Krb5 config file");
}

}  // namespace
}  // namespace tamble
