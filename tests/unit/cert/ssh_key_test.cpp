/*
 * Loads SSH private and public keys from fixtures and altered copies, and checks the resulting key
 * or the exact refusal. Some cases go through CertStore, which detects the format; others call a
 * single reader with a blob built or damaged by BodyOf and SshStrings. The two routes can report
 * the same fault with different statuses, so the expected status depends on the route. FIPS mode
 * is process-wide state and is switched on only within its own case.
 */
#include "cert/keys/pem.h"
#include "cert/ssh/ppk.h"
#include "cert/ssh/ssh_keys.h"
#include "cert/store/store_readers.h"
#include "crypto/crypto_component.h"
#include "crypto/kdf/kdf_costs.h"
#include "fixtures.h"
#include "framework/byte_stream.h"

namespace tamble {
namespace {

constexpr std::string_view kWrongPasswordText = "Error decoding key: The specified password is not correct.";

// Gives the decoded bytes of the first PEM block, so that a test can alter single fields and hand
// them straight to a reader. It returns a copy because the blocks die with the function.
std::string BodyOf(const std::string& name) {
  PemBlockList blocks;
  ByteBuffer error;
  REQUIRE_OK(PemDecode(Fixture(name), blocks, error));
  return std::string(blocks[0].body.Text());
}

// Puts a length before each string and joins them, with no length around the whole, so calls can
// be chained or followed by raw bytes.
std::string SshStrings(std::initializer_list<std::string_view> strings) {
  ByteStream out;
  for (const std::string_view text : strings) REQUIRE_OK(out.WriteLengthPrefixed(AsBytes(text)));
  return std::string(AsText(out.View()));
}

TEST_CASE("every form of an SSH key holds the same key") {
  for (const std::string& type : kKeyTypes) {
    CAPTURE(type);
    // The unencrypted version 3 PuTTY file is the yardstick that the other forms are compared
    // with.
    const KeyStore key = FixtureKey(type + ".v3.ppk");
    const KeyStore publicKey = FixtureKey(type + ".ssh-line");
    CheckKeyPair(key, publicKey);
    CHECK(FixtureKey(type + ".ssh-block").Equals(publicKey));
    if (key.type != KeyType::kEdDsa) CHECK(key.Equals(FixtureKey(type + ".key")));

    std::vector<std::string> forms = {".v2.ppk",         ".v2-aes.ppk",      ".v3-argon2d.ppk",
                                      ".v3-argon2i.ppk", ".v3-argon2id.ppk", ".openssh"};
    // The list depends on the type: ed448 skips the AES-256-CTR form, only ed25519 has the CBC
    // one, and the SSH.com forms are for keys that are not on a curve.
    if (type != "ed448") forms.emplace_back(".openssh-aes256-ctr");
    if (type == "ed25519") forms.emplace_back(".openssh-aes256-cbc");
    if (!key.IsEllipticCurve()) forms.insert(forms.end(), {".sshcom", ".sshcom-3des"});
    for (const std::string& form : forms) CHECK_MESSAGE(FixtureKey(type + form).Equals(key), form);
  }
  CHECK_EQ(AttributeOf(FixtureKey("ed448.openssh"), "Comment"), "note");
}

TEST_CASE("a PuTTY key that does not load") {
  const std::string plain = Fixture("ec.v2.ppk");
  const std::string encrypted = Fixture("ec.v3-argon2id.ppk");
  // A row without a reason demands that the reader leaves it empty. Passes 1 instead of 2 derives
  // another key and so looks like a wrong password, while 0 is a bad parameter. Memory 131072 with
  // 33 passes is refused for the two together, since the rows that break a single limit use 131073
  // and 1025. 4294967328 is 2^32 + 32, so cut to 32 bits it would become the correct 32 and the
  // key would load.
  const struct {
    std::string text;
    Status status;
    std::string_view why = {};
  } cases[] = {
      {Replaced(plain, "note", "mote"), kBadKeyFile},
      {Replaced(Fixture("ec.v3.ppk"), "\nAAAA", "\nAAAB"), kBadKeyFile},
      {Replaced(plain, "File-2", "File-1"), kBadKeyFile},
      {Replaced(plain, "none", "aes128-cbc"), kBadKeyFile},
      {Replaced(plain, "Public-Lines: ", "Public-Lines: 0 "), kBadKeyFile},
      {Replaced(plain, "Private-Lines: ", "Private-Lines: 200000000"), kBadKeyFile},
      {plain.substr(0, plain.size() - 3), kBadKeyFile},
      {Replaced(encrypted, "Passes: 2", "Passes: 1"), kBadKeyFile, kWrongPasswordText},
      {Replaced(encrypted, "Passes: 2", "Passes: 0"), kBadKdfParameter},
      {Replaced(encrypted, "Parallelism: 2", "Parallelism: 0"), kBadKdfParameter},
      {Replaced(encrypted, "Argon2id", "scrypt"), kBadKdfParameter},
      {Replaced(encrypted, "Memory: 32", "Memory: 2147483647"), kBadKeyFile, kKdfCostTooHighText},
      {Replaced(encrypted, "Memory: 32", "Memory: 131073"), kBadKeyFile, kKdfCostTooHighText},
      {Replaced(encrypted, "Passes: 2", "Passes: 1025"), kBadKeyFile, kKdfCostTooHighText},
      {Replaced(Replaced(encrypted, "Memory: 32", "Memory: 131072"), "Passes: 2", "Passes: 33"), kBadKeyFile,
       kKdfCostTooHighText},
      {Replaced(encrypted, "Parallelism: 2", "Parallelism: 65"), kBadKeyFile, kKdfCostTooHighText},
      // Numbers beyond 32 bits are too high, not what is left of them.
      {Replaced(encrypted, "Memory: 32", "Memory: 4294967328"), kBadKeyFile, kKdfCostTooHighText},
      {Replaced(encrypted, "Passes: 2", "Passes: 4294967298"), kBadKeyFile, kKdfCostTooHighText},
      {Replaced(encrypted, "Parallelism: 2", "Parallelism: 18446744073709551618"), kBadKeyFile, kKdfCostTooHighText},
  };
  for (const auto& row : cases) {
    CAPTURE(&row - cases);
    KeyStore key;
    // Declared inside the loop, so that a reason left by an earlier row cannot satisfy this one.
    std::string_view why;
    CHECK_EQ(ReadPpk(key, row.text, kFixturePassword, why), row.status);
    CHECK_EQ(why, row.why);
  }

  // Windows line ends must neither hide the format nor change what the key's MAC is computed over.
  ByteBuffer text = BufferOf(encrypted);
  REQUIRE_OK(text.ReplaceAllText("\n", "\r\n"));
  CHECK_EQ(StoreOf(text.Text()).storeType, StoreType::kPpkData);
  for (const char* name : {"rsa.v2-aes.ppk", "rsa.v3-argon2i.ppk"}) {
    text.Clear();
    CHECK_EQ(CertStore().Load(AsBytes(Fixture(name)), {.password = "wrong", .errorText = &text}), kBadKeyFile);
    CHECK_EQ(text.Text(), kWrongPasswordText);
  }
}

TEST_CASE("FIPS mode refuses Argon2, bcrypt and PuTTY's EdDSA keys") {
  // Stays on until the end of the case, so the loads below all run in FIPS mode.
  const ScopedValue fips(ProcessSettings::UseFIPSCompliantAPI, true);
  const std::pair<const char*, const char*> cases[] = {
      {"rsa.v3-argon2id.ppk", "PPK version 3 is not supported"},
      {"rsa.openssh-aes256-ctr", "(Unsupported certificate in FIPS mode)"},
#ifdef _WIN32  // The MAC is checked first, and in FIPS mode only Windows may compute it.
      {"ed25519.v2.ppk", "EdDSA is not supported"},
#endif
  };
  for (const auto& [name, why] : cases) {
    ByteBuffer text;
    CHECK_EQ(CertStore().Load(AsBytes(Fixture(name)), {.password = kFixturePassword, .errorText = &text}),
             kRefusedInFipsMode);
    CHECK(text.Contains(why));
  }
}

TEST_CASE("an OpenSSH or SSH.com key that does not load") {
  // The two unsupported ciphers come with the right password, so a wrong password cannot be what
  // refuses them.
  const std::pair<const char*, std::string_view> cases[] = {
      {"ed25519.openssh-aes256-ctr", "wrong"},
      {"ed25519.openssh-aes128-ctr", kFixturePassword},
      {"ed25519.openssh-aes256-gcm@openssh.com", kFixturePassword},
      {"rsa.sshcom-3des", "wrong"},
      {"dsa.sshcom-3des", ""},
  };
  for (const auto& [name, password] : cases) {
    CHECK_EQ(CertStore().Load(AsBytes(Fixture(name)), {.password = password}), kBadKeyFile);
  }

  KeyStore key;
  std::string body = BodyOf("ed25519.openssh");
  // Tries every proper prefix, from no bytes to one byte short, so a cut inside any length or
  // field has to be refused. REQUIRE stops at the first prefix that gets through.
  for (size_t length = 0; length < body.size(); ++length) {
    REQUIRE_EQ(ReadOpenSshPrivateKey(key, AsBytes(body).first(length), ""), kBadKeyFile);
  }
  // The last "ssh-ed25519" is the type name in the private part. Its 4-byte length stands before
  // it, so 5 bytes back is the last byte of the check number. Flipping one bit makes the two check
  // numbers differ.
  body[body.rfind("ssh-ed25519") - 5] ^= 1;  // The second check number.
  CHECK_EQ(ReadOpenSshPrivateKey(key, AsBytes(body), ""), kBadKeyFile);
}

TEST_CASE("keys with the costs that ssh-keygen and puttygen choose load") {
  for (const char* name : {"ed25519.default-costs.openssh", "ed25519.default-costs.ppk"}) {
    CAPTURE(name);
    const KeyStore key = FixtureKey(name);
    KeyStore publicKey;
    // The public half comes from the loaded key itself; what matters here is that the cost limits
    // let these files through.
    REQUIRE_OK(key.ExportPublicKey(publicKey));
    CheckKeyPair(key, publicKey);
  }
}

TEST_CASE("bcrypt rounds that an OpenSSH key asks for have a ceiling") {
  const std::string body = BodyOf("ed25519.openssh-aes256-ctr");
  // The two fours are the length of the options and the length of the salt inside them, so the
  // rounds begin 30 bytes after the start of the name.
  const size_t rounds = body.find("bcrypt") + 6 + 4 + 4 + 16;  // The KDF name, the options' length, the salt.
  // Proves that the offset is right before anything is overwritten: the fixture asks for 1 round,
  // big-endian. The explicit length is needed because the literal starts with zero bytes.
  REQUIRE_EQ(body.substr(rounds, 4), std::string("\0\0\0\1", 4));
  using namespace std::string_view_literals;
  // The counts are 1025, the highest signed 32-bit number and the highest unsigned one, which
  // would be -1 if read as signed. The sv suffix keeps the leading zeros, where a plain C string
  // would end at once.
  for (const std::string_view count : {"\0\0\x04\x01"sv, "\x7f\xff\xff\xff"sv, "\xff\xff\xff\xff"sv}) {
    std::string costly = body;
    costly.replace(rounds, 4, count);
    KeyStore key;
    CHECK_EQ(ReadOpenSshPrivateKey(key, AsBytes(costly), kFixturePassword), kKdfCostTooHigh);

    // Wrapped as PEM again, the same body goes through the store, which returns the general status
    // and puts the cost into the error text.
    ByteBuffer pem;
    ByteBuffer why;
    REQUIRE_OK(PemEncode(pem, "OPENSSH PRIVATE KEY", AsBytes(costly)));
    CHECK_EQ(CertStore().Load(pem, {.password = kFixturePassword, .errorText = &why}), kBadKeyFile);
    CHECK_EQ(why.Text(), kKdfCostTooHighText);
  }
}

TEST_CASE("an SSH.com key on a curve, under AES") {
  const KeyStore expected = FixtureKey("ec.key");
  // Hex 180 is 384, the number of bits in the private number that follows it without a byte
  // length.
  std::string data = SshStrings({"", "", "NISTP384"}).append(AsText(FromHex("00000180"))).append(expected.ec.d.Text());
  // CBC needs whole 16-byte blocks, so zeros fill the last one. With a 48-byte number, 20 + 4 + 48
  // = 72 bytes grow to 80.
  data.resize((data.size() + 15) / 16 * 16);

  CryptoComponent holder;
  ByteBuffer aesKey;
  ByteBuffer encrypted;
  // The MD5 digest of the password has 16 bytes, just the key size of the AES-128 that the blob
  // names.
  REQUIRE_OK(HashOneShot(EngineId::kMd5, AsBytes(kFixturePassword), aesKey));
  REQUIRE_OK(holder.CreateCipher(EngineId::kAes, {aesKey, std::vector<uint8_t>(16)}));
  REQUIRE_OK(holder.Cipher()->Encrypt(AsBytes(data), encrypted));
  const std::string blob =
      std::string(AsText(FromHex("3f6ff9eb 00000100"))) + SshStrings({"ec-modp", "AES-128-CBC", encrypted.Text()});

  KeyStore key;
  REQUIRE_OK(ReadSshComPrivateKey(key, AsBytes(Base64Of(blob)), kFixturePassword));
  CHECK(key.Equals(expected));
}

TEST_CASE("SSH public keys, by the line") {
  // The rubbish line in the middle is skipped without ending the load, so the EC key becomes the
  // second of two entries.
  const std::string lines = Fixture("rsa.ssh-line") + "ssh-rsa rubbish\r\n" + Fixture("ec.ssh-line");
  const CertStore store = StoreOf(lines);
  CHECK_EQ(store.storeType, StoreType::kSshPublicKeyData);
  REQUIRE_EQ(store.entries.Count(), 2);
  CHECK(store.entries[1].Key()->Equals(FixtureKey("ec.pub")));

  // In turn: an unknown type, a missing modulus, an empty modulus, a curve that is not supported,
  // and a point of one zero byte. That last string gives its length because "\0" alone would count
  // as empty.
  for (const std::string& blob :
       {SshStrings({"ssh-new", "key"}), SshStrings({"ssh-rsa", "\3"}), SshStrings({"ssh-rsa", "\3", ""}),
        SshStrings({"ecdsa-sha2-nistp224", "nistp224", "\4"}),
        SshStrings({"ecdsa-sha2-nistp256", "nistp256", {"\0", 1}})}) {
    KeyStore key;
    CHECK_EQ(ReadSshPublicKey(AsBytes(blob), key), kBadKeyFile);
    // The line says ssh-rsa whatever type the blob names. With no usable line left, the store does
    // not open at all, where the reader reported a bad key.
    CHECK_EQ(CertStore().Load(AsBytes("ssh-rsa " + Base64Of(blob))), kStoreNotOpened);
  }
}

}  // namespace
}  // namespace tamble
