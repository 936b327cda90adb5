/*
 * Checks how signatures convert between raw r and s halves and a DER SEQUENCE of two INTEGERs, and
 * which length forms the three DER readers accept.
 */
#include "pk/der_signature.h"

#include "test_keys.h"

namespace tamble {
namespace {

TEST_CASE("signatures are written as minimal DER") {
  const std::string longValue = RepeatedHex(66, 1);
  // Nine bytes split into halves of four, and the odd one is ignored. 00008000 shrinks to 8000 and
  // regains one 00, because a leading 1 bit would make the INTEGER negative. Two 66-byte halves
  // make a body of 136 bytes, 0x88, which needs the long form 81.
  const std::pair<std::string, std::string> cases[] = {
      {"80 01", "30 07 02020080 020101"},
      {"00000005 00008000 ee", "30 08 020105 0203008000"},
      {"0000 007f", "30 06 020100 02017f"},
      {longValue + longValue, "30 8188 0242" + longValue + "0242" + longValue},
  };
  for (const auto& [raw, der] : cases) {
    ByteBuffer out;
    REQUIRE_OK(SignatureRawToDer(FromHex(raw), out));
    CHECK_EQ(ToHex(out), ToHex(FromHex(der)));
  }
}

TEST_CASE("DER signatures become raw ones, and all else passes unchanged") {
  // Values are fitted to two bytes: 018001 needs three and gives status 446.
  const std::pair<std::string, std::string> cases[] = {
      {"30 06 020105 020107", "00050007"},           {"30 8106 020105 020107 ffff", "00050007"},
      {"30 0b 0203008001 020400000102", "80010102"}, {"30 08 0203018001 020107", "446"},
      {"30 09 020400008001 020107", "446"},          {"30 09 020105 020107 020109", "3009020105020107020109"},
      {"30 07 020105 020107", "3007020105020107"},   {"30 06 02fc05 020107", "300602fc05020107"},
      {"30 80 020105 020107", "3080020105020107"},   {"", ""},
  };
  for (const auto& [der, expected] : cases) {
    ByteBuffer raw;
    const Status status = SignatureDerToRaw(FromHex(der), 2, raw);
    CHECK_EQ(status.Ok() ? ToHex(raw) : std::to_string(status.Code()), expected);
  }
}

TEST_CASE("each reader of DER signatures has its own longest length form") {
  const std::pair<const char*, int> cases[] = {{"06", 3}, {"8106", 2}, {"8400000006", 1}, {"850000000006", 0}};
  for (const auto& [length, readers] : cases) {
    const auto der = FromHex(std::string("30") + length + "020105 020107");
    SignaturePair pair;
    // The sum tells how many readers accept the form, not which.
    CHECK_EQ(ParseDerSignature(der, pair) + IsDerEcdsaSignature(der) + IsDerSignatureShape(der), readers);
  }
}

}  // namespace
}  // namespace tamble
