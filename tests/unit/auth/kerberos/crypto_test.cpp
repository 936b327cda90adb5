/*
 * Checks the Kerberos encryption types from the bottom up: folding, keys from passwords,
 * ciphertext stealing, checksums, whole messages and time stamps. Most cases compare hex text with
 * published values, where the length of the expected text often also sets the size of the input or
 * output. Encryption normally picks a random confounder, so the tests with fixed cipher texts call
 * the inner encrypt functions and put the confounder in front of the data themselves. The test of
 * damaged messages uses the public pair of encrypt and decrypt instead, for all types.
 */
#include "auth/kerberos/aes_cts_hmac.h"
#include "auth/kerberos/des_cbc_md5.h"
#include "auth/kerberos/kerberos_time.h"
#include "support/kerberos_messages.h"
#include "support/test.h"

namespace tamble {
namespace {

using enum EncType;
using namespace krb;

// The test of damaged messages runs over this list, so a new type is covered there only once it is
// added here.
constexpr EncType kAllTypes[] = {kDesCbcMd5, kRc4Hmac, kAes128Sha1, kAes256Sha1, kAes128Sha256, kAes256Sha384};

// Gives the key in hex, or else the status code and the error text, so that one comparison checks
// success and refusal alike. Empty `params` leave the choice of the iteration count to the type.
std::string KeyFrom(EncType type, std::string_view password, std::string_view salt, const Bytes& params = "") {
  Component errors;
  ByteBuffer key;
  const Status status = StringToKey(type, AsBytes(password), AsBytes(salt), AsBytes(params), key, errors);
  return status.Ok() ? ToHex(key) : std::to_string(status.Code()) + ' ' + std::string(errors.ErrorText());
}

TEST_CASE("kerberos: n-fold gives the values of RFC 3961") {
  const std::pair<std::string_view, std::string> kCases[] = {
      {"012345", "be072631276b1955"},
      {"password", "78a07b6caf85fa"},
      {"Rough Consensus, and Running Code", "bb6ed30870b7f0e0"},
      {"password", "59429585e66c284b061919421d2cd1ba90a53a4477"},
      {"MASSACHVSETTS INSTITVTE OF TECHNOLOGY", "db3b0d8f0b061e603282b308a50841229ad798fab9540c1b"},
      {"Q", "518a54a215a8452a518a54a215a8452a518a54a215"},
      {"ba", "fb25d531ae8974499f52fd92ea9857c4ba24cf297e"},
      {"kerberos", "6b65726265726f73"},
      {"kerberos", "6b65726265726f737b9b5b2b93132b93"},
      {"kerberos", "8372c236344e5f1550cd0747e15d62ca7a5a3bcea4"},
      {"kerberos", "6b65726265726f737b9b5b2b93132b935c9bdcdad95c9899c4cae4dee6d6cae4"},
  };
  for (const auto& [input, expected] : kCases) {
    // The expected value sets the width of the fold: "password" is folded to 7 bytes in one row
    // and to 21 in another. Folding "kerberos" to its own 8 bytes gives it back unchanged.
    std::vector<uint8_t> folded(expected.size() / 2);
    NFold(AsBytes(input), folded);
    CHECK_EQ(ToHex(folded), expected);
  }
}

TEST_CASE("kerberos: passwords give the keys of RFC 3961, 3962, 4757 and 8009") {
  const Bytes athena = "ATHENA.MIT.EDUraeburn";
  // One character outside the Basic Multilingual Plane, which takes four bytes in UTF-8.
  const Bytes clef = "\xF0\x9D\x84\x9E";
  CHECK_EQ(KeyFrom(kDesCbcMd5, "password", athena), "cbf6bd5355a3868d");
  CHECK_EQ(KeyFrom(kDesCbcMd5, "potatoe", "WHITEHOUSE.GOVdanny"), "df3d32a74fd92a01");
  CHECK_EQ(KeyFrom(kDesCbcMd5, clef, "EXAMPLE.COMpianist"), "4ffb26bab0cd9413");
  CHECK_EQ(KeyFrom(kDesCbcMd5, "\xC3\x9F", "ATHENA.MIT.EDUJuri\xC5\xA1i\xC4\x87"), "62c81a5232b5e69d");
  CHECK_EQ(KeyFrom(kDesCbcMd5, "11119999", "AAAAAAAA"), "984054d0f1a73e31");  // These two fold to weak keys.
  CHECK_EQ(KeyFrom(kDesCbcMd5, "NNNN6666", "FFFFAAAA"), "c4bf6b25adf7a4f8");
  // This type takes the password as UTF-16LE and uses no salt. The length is given because the
  // text holds zero bytes, at the first of which a plain literal would end.
  CHECK_EQ(KeyFrom(kRc4Hmac, {"f\0o\0o\0", 6}, ""), "ac8e657f83df82beea5d43bdaf7800cc");

  // Each row gives a key of both sizes from the same input. The passwords of 64 and 65 bytes lie
  // on either side of the block size of HMAC-SHA1, beyond which the password is hashed first.
  const struct {
    uint32_t iterations;
    Bytes password, salt, key128, key256;
  } kSha1Cases[] = {
      {1, "password", athena, "42a27ca8d938251dad4fdbbc35be9349",
       "fe697b52bc0d3ce14432ba036a92e65bbb52280990a2fa27883998d72af30161"},
      {2, "password", athena, "c66f5d74c3168a9a204f8f1db06ac141",
       "a2e16d16b36069c135d5e9d2e25f896102685618b95914b467c67622225824ff"},
      {1200, "password", athena, "4c50e3b4b406215ed4df2506a9640387",
       "55a6ac740ad17b4846941051e1e8b0a7548d93b0ab30a8bc3ff16280382b8c2a"},
      {5, "password", BigEndian(0x1234567878563412, 8), "e98819ca37dd670df67096991d489b8e",
       "97a4e786be20d81a382d5ebc96d5909cabcdadc87ca48f574504159f16c36e31"},
      {1200, Bytes(64, 'X'), "pass phrase equals block size", "59d1bb789a828b1aa54ef9c2883f69ed",
       "89adee3608db8bc71f1bfbfe459486b05618b70cbae22092534e56c553ba4b34"},
      {1200, Bytes(65, 'X'), "pass phrase exceeds block size", "cb8005dc5f90179a7f02104c0018751d",
       "d78c5c9cb872a8c9dad4697f0bb5b2d21496c82beb2caeda2112fceea057401b"},
      {50, clef, "EXAMPLE.COMpianist", "f149c1f2e154a73452d43e7fe62a56e5",
       "4b6d9839f84406df1f09cc166db4b83c571848b784a3d6bdc346589a3e393f9e"},
  };
  for (const auto& c : kSha1Cases) {
    // The count travels as four bytes in big-endian order, so 1200 is 00 00 04 b0.
    CHECK_EQ(KeyFrom(kAes128Sha1, c.password, c.salt, BigEndian(c.iterations, 4)), c.key128);
    CHECK_EQ(KeyFrom(kAes256Sha1, c.password, c.salt, BigEndian(c.iterations, 4)), c.key256);
  }

  // Sixteen random bytes come before the usual salt in this example. No count is passed, so these
  // two keys also check the default of the SHA-2 types.
  const Bytes salt = Str(FromHex("10DF9DD783E5BC8ACEA1730E74355F61")) + athena;
  CHECK_EQ(KeyFrom(kAes128Sha256, "password", salt), "08044c054b7e7ae1ec7a0982797d8d4d");
  CHECK_EQ(KeyFrom(kAes256Sha384, "password", salt),
           "45bd806dbf6a833a9cffc1c94589a222367a79bc21c413718906e9f578a78467");
}

TEST_CASE("kerberos: an iteration count that is useless or endless is refused") {
  // The counts are zero and one above 2^24. The last two hold the count 1, which is accepted above
  // as four bytes, so here it is the length of 3 or 5 bytes that gets them refused.
  for (const Bytes& params : {BigEndian(0, 4), BigEndian((1 << 24) + 1, 4), BigEndian(1, 3), BigEndian(1, 5)}) {
    CHECK_EQ(KeyFrom(kAes128Sha1, "password", "salt", params), "954 Unsupported encryption type.");
  }
}

TEST_CASE("kerberos: ciphertext stealing gives the values of RFC 3962") {
  const ByteView text = AsBytes("I would like the General Gau's Chicken, please, and wonton soup.");
  // These are the blocks that plain CBC would give, in that order. Ciphertext stealing swaps the
  // last two, even when the text fills whole blocks: 32 bytes give second + first, 48 give first +
  // third + second.
  const std::string first = "97687268d6ecccc0c07b25e25ecfe584";
  const std::string second = "39312523a78662d5be7fcbcc98ebf5a8";
  const std::string third = "9dad8bbb96c4cdc03bc103e1a194bbd8";
  // The lengths are 17, 31, 32, 47, 48 and 64 bytes. In a text that does not fill its last block,
  // the block moved to the end is cut to the length of the rest, so 17 bytes end in one byte of
  // `first`.
  const std::string kCipherTexts[] = {
      "c6353568f2bf8cb4d8a580362da7ff7f" + first.substr(0, 2),
      "fc00783e0efdb2c1d445d4c8eff7ed22" + first.substr(0, 30),
      second + first,
      first + "b3fffd940c16a18c1b5549d2f838029e" + second.substr(0, 30),
      first + third + second,
      first + second + "4807efe836ee89a526730dbc2f7bc840" + third,
  };
  const uint8_t iv[16] = {};
  for (const std::string& expected : kCipherTexts) {
    // A new cipher for each length, so that no chaining state carries over from the one before.
    CryptoComponent aes;
    ByteBuffer cipher;
    REQUIRE_OK(
        aes.CreateCipher(EngineId::kAes, {.key = AsBytes("chicken teriyaki"), .iv = iv, .mode = CipherMode::kCts}));
    // Ciphertext stealing adds no padding, so the cipher text is as long as the text, and its
    // length tells how much to encrypt.
    CHECK_OK(aes.Cipher()->Encrypt(text.first(expected.size() / 2), cipher));
    CHECK_EQ(ToHex(cipher), expected);
  }
}

TEST_CASE("kerberos: the checksum of the DES type gives the values of RFC 3961") {
  // The bytes 00 80 and the single byte 80 have the same sum, because this CRC starts from zero
  // and leading zero bytes leave it there.
  const std::pair<Bytes, std::string> kCases[] = {
      {"foo", "33bc3273"},
      {"test0123456789", "d6883eb8"},
      {"MASSACHVSETTS INSTITVTE OF TECHNOLOGY", "f78041e3"},
      {BigEndian(0x8000, 2), "4b98833b"},
      {BigEndian(8, 2), "3288db0e"},
      {BigEndian(0x80, 2), "2083b8ed"},
      {BigEndian(0x80, 1), "2083b8ed"},
      {BigEndian(0x80000000, 4), "3bb659ed"},
      {BigEndian(1, 4), "96300777"},
  };
  Component errors;
  Checksum checksum;
  for (const auto& [data, expected] : kCases) {
    // This checksum takes no key, hence the empty one.
    CHECK_OK(KerberosChecksum(kDesCbcMd5, KeyUsage::kTgsChecksum, {}, AsBytes(data), checksum, errors));
    CHECK_EQ(ToHex(checksum.value), expected);
  }
}

TEST_CASE("kerberos: the SHA-2 types encrypt and sum as RFC 8009 shows") {
  const struct {
    EncType type;
    std::string_view key, checksum;
    std::pair<std::string_view, std::string> messages[4];  // Confounder and cipher text.
  } kCases[] = {
      {kAes128Sha256,
       "3705D96080C17728A0E800EAB6E0D23C",
       "d78367186643d67b411cba9139fc1dee",
       {{"7E5895EAF2672435BAD817F545A37148", "ef85fb890bb8472f4dab20394dca781dad877eda39d50c870c0d5a0a8e48c718"},
        {"7BCA285E2FD4130FB55B1A5C83BC5B24",
         "84d7f30754ed987bab0bf3506beb09cfb55402cef7e6877ce99e247e52d16ed4421dfdf8976c"},
        {"56AB21713FF62C0A1457200F6FA9948F",
         "3517d640f50ddc8ad3628722b3569d2ae07493fa8263254080ea65c1008e8fc295fb4852e7d83e1e7c48c37eebe6b0d3"},
        {"A7A4E29A4728CE10664FB64E49AD3FAC",
         "720f73b18d9859cd6ccb4346115cd336c70f58edc0c4437c5573544c31c813bce1e6d072c1"
         "86b39a413c2f92ca9b8334a287ffcbfc"}}},
      {kAes256Sha384,
       "6D404D37FAF79F9DF0D33568D320669800EB4836472EA8A026D16B7182460C52",
       "45ee791567eefca37f4ac1e0222de80d43c3bfa06699672a",
       {{"F764E9FA15C276478B2C7D0C4E5F58E4",
         "41f53fa5bfe7026d91faf9be959195a058707273a96a40f0a01960621ac612748b9bbfbe7eb4ce3c"},
        {"B80D3251C1F6471494256FFE712D0B9A",
         "4ed7b37c2bcac8f74f23c1cf07e62bc7b75fb3f637b9f559c7f664f69eab7b6092237526ea0d1f61cb20d69d10f2"},
        {"53BF8A0D105265D4E276428624CE5E63",
         "bc47ffec7998eb91e8115cf8d19dac4bbbe2e163e87dd37f49beca92027764f6"
         "8cf51f14d798c2273f35df574d1f932e40c4ff255b36a266"},
        {"763E65367E864F02F55153C7E3B58AF1",
         "40013e2df58e8751957d2878bcd2d6fe101ccfd556cb1eae79db3c3ee86429f2b2a602ac86"
         "fef6ecb647d6295fae077a1feb517508d2c16b4192e01f62"}}},
  };
  const std::string counting = "000102030405060708090a0b0c0d0e0f1011121314";
  // Nothing, less than one AES block, exactly one, and more than one. These go by index with the
  // four messages of each type.
  constexpr size_t kLengths[] = {0, 6, 16, 21};
  Component errors;
  for (const auto& c : kCases) {
    const auto key = FromHex(c.key);
    for (size_t i = 0; i < std::size(kLengths); ++i) {
      // Two hex digits make a byte, so length 6 takes the first 12 digits, 00 to 05.
      const std::string plaintext = counting.substr(0, 2 * kLengths[i]);
      const auto& [confounder, expected] = c.messages[i];
      ByteBuffer out;
      CHECK_OK(
          AesEncrypt(*FindEncType(c.type), FromHex(std::string(confounder) + plaintext), key, KeyUsage::kTicket, out));
      CHECK_EQ(ToHex(out), expected);
      // Decryption drops the confounder again, so only the text comes back. Both directions must
      // name the same usage, as the working keys are derived from it.
      CHECK_OK(KerberosDecrypt(c.type, FromHex(expected), key, KeyUsage::kTicket, out, errors));
      CHECK_EQ(ToHex(out), plaintext);
    }
    Checksum checksum;
    CHECK_OK(KerberosChecksum(c.type, KeyUsage::kTicket, key, FromHex(counting), checksum, errors));
    CHECK_EQ(ToHex(checksum.value), c.checksum);
  }
}

TEST_CASE("kerberos: DES messages are laid out and padded as computed with OpenSSL") {
  // The first eight bytes are the confounder, and the MD5 sum goes between it and the rest. One
  // byte of text makes 8 + 16 + 1 = 25, padded to 32. Eight bytes make 32, which already fills
  // whole blocks but still gets another one, hence 40.
  const std::pair<std::string_view, std::string> kCases[] = {
      {"confoundx", "47754b33c9888440335621e821e66bf206921d3fc8e49fee6145d3071bdd4db0"},
      {"confound12345678", "47754b33c98884405ad37cccc5880c58e5b3b31911999805d42b2dc0d5860e55adc3a36964381581"},
  };
  for (const auto& [data, expected] : kCases) {
    ByteBuffer cipher;
    CHECK_OK(
        DesEncrypt(*FindEncType(kDesCbcMd5), AsBytes(data), FromHex("cbf6bd5355a3868d"), KeyUsage::kTicket, cipher));
    CHECK_EQ(ToHex(cipher), expected);
  }
}

TEST_CASE("kerberos: every type refuses a changed or cut cipher text, and a key of the wrong size") {
  Component errors;
  for (const EncType type : kAllTypes) {
    CAPTURE(EncTypeName(type));
    const Bytes key = KeyOf(type, 'k').bytes;
    ByteBuffer cipher;
    ByteBuffer plaintext;
    const auto decrypt = [&](ByteView bytes, const Bytes& with) {
      return KerberosDecrypt(type, bytes, AsBytes(with), KeyUsage::kTicket, plaintext, errors);
    };
    REQUIRE_OK(KerberosEncrypt(type, AsBytes("hello"), AsBytes(key), KeyUsage::kTicket, cipher, errors));
    // Tries each shorter length, from nothing up to one byte less than the whole, and a flipped
    // bit in each byte.
    for (size_t i = 0; i < cipher.Length(); ++i) {
      CHECK_EQ(decrypt(cipher.View().first(i), key), kKerberosIntegrity);
      cipher.MutableView()[i] ^= 1;
      CHECK_EQ(decrypt(cipher, key), kKerberosIntegrity);
      // Undoes the flip, so that only one byte is wrong at a time and the message is whole again
      // after the loop.
      cipher.MutableView()[i] ^= 1;
    }
    CHECK_EQ(errors.ErrorText(), "Integrity check error.");
    // No text may be left from a message that failed its check.
    CHECK(plaintext.IsEmpty());
    // A key of twice the length is told apart from a damaged message by its own status.
    CHECK_EQ(decrypt(cipher, key + key), kKerberosInvalid);
    // Shows that the message was sound all along, and that the failures before it have no lasting
    // effect.
    CHECK_OK(decrypt(cipher, key));
    // Not compared for equality, since a type that pads, as DES does, may return the padding with
    // the text.
    CHECK(plaintext.StartsWith("hello"));
  }
}

TEST_CASE("kerberos: no two authenticators bear the same time") {
  KerberosTime last;
  for (int i = 0; i < 1000; ++i) {
    KerberosTime now;
    REQUIRE_OK(KerberosTimeNow(now));
    // The text has a resolution of one second and runs from the year down to the seconds at fixed
    // width, so comparing it as text orders by time; the microseconds decide within a second. The
    // first round compares with an empty text, which sorts before any other. The loop can run
    // faster than the clock advances, so equal readings would be caught here.
    REQUIRE(std::pair(now.text.Text(), now.microseconds) > std::pair(last.text.Text(), last.microseconds));
    last = std::move(now);
  }
}

}  // namespace
}  // namespace tamble
