#include "cert/der/algorithm_identifier.h"
#include "cert/der/asn1_node.h"
#include "cert/der/der_reader.h"
#include "cert/der/der_writer.h"
#include "cert/der/oid_codec.h"
#include "support/test.h"

namespace tamble {
namespace {

template <class Append>
std::string Written(Append append) {
  DerWriter writer;
  REQUIRE_OK(append(writer));
  return ToHex(writer.output);
}

TEST_CASE("DER lengths are written in their shortest form and read back") {
  const std::pair<size_t, const char*> cases[] = {
      {0, "3000"}, {127, "307f"}, {128, "308180"}, {256, "30820100"}, {70000, "3083011170"}};
  for (const auto& [length, header] : cases) {
    DerWriter writer;
    REQUIRE_OK(DerAppendEmpty(writer));
    REQUIRE_OK(DerOpenConstructed(writer));
    REQUIRE_OK(writer.output.AppendRepeated(length, 0xAB));
    REQUIRE_OK(DerCloseConstructed(writer));
    CHECK_EQ(ToHex(writer.output.View().first(writer.output.Length() - length)), std::string("0500") + header);

    ByteBuffer content;
    CHECK_OK(DerReadElementAt(writer.output, 1, content));
    CHECK_EQ(content.Text(), std::string(length, '\xAB'));
    CHECK_EQ(DerCloseConstructed(writer), kDerWriteFailed);
  }
  CHECK_EQ(Written([](DerWriter& writer) {
             TRY(DerOpenConstructed(writer));
             TRY(DerAppendBoolean(writer, true));
             TRY(DerCloseConstructed(writer, true));
             return DerWrapInTag(writer, tag::Application(1));
           }),
           "610730800101ff0000");
}

TEST_CASE("DER integers") {
  const std::pair<int32_t, const char*> numbers[] = {{0, "020100"},  {127, "02017f"},    {128, "02020080"},
                                                     {-1, "0201ff"}, {-129, "0202ff7f"}, {INT32_MIN, "020480000000"}};
  for (const auto& number : numbers) {
    CHECK_EQ(Written([&](DerWriter& writer) { return DerAppendInteger(writer, number.first); }), number.second);
    int32_t read = 1;
    CHECK_OK(DerReadIntegerAt(FromHex(number.second), 0, read));
    CHECK_EQ(read, number.first);
  }

  int32_t read = 0;
  CHECK_OK(DerReadIntegerAt(FromHex("02050000000001"), 0, read));
  CHECK_EQ(read, 1);
  CHECK_EQ(DerReadIntegerAt(FromHex("02050100000000"), 0, read), kDerBadContent);

  const std::pair<const char*, const char*> magnitudes[] = {
      {"00007f", "02017f"}, {"80", "02020080"}, {"0080", "02020080"}, {"ff80", "020300ff80"}, {"0000", "020100"}};
  for (const auto& row : magnitudes) {
    CHECK_EQ(Written([&](DerWriter& writer) { return DerAppendIntegerBytes(writer, FromHex(row.first)); }), row.second);
  }
}

TEST_CASE("each typed read takes its own tag, or the one that it is given, and an integer only where it fits") {
  const BerElement missing;
  int32_t number = 0;
  ByteBuffer text;
  ByteView bits;
  CHECK_EQ(missing.Expect(tag::kInteger), kDerBadElement);
  CHECK_EQ(missing.ReadInteger(number), kDerBadElement);

  // The element, what its reads give (0 for the integer, the text for the others), and which of them fail.
  const struct {
    const char* der;
    int32_t integer;
    int32_t count;
    const char* text;
  } cases[] = {
      {"020105", 5, 5, ""},
      {"0a0105", -1, -1, ""},
      {"02050000000001", 1, 1, ""},
      {"02050080000000", -1, INT32_MAX, ""},
      {"020480000000", INT32_MIN, -1, ""},
      {"0209 00ffffffffffffffff", -1, INT32_MAX, ""},
      {"0200", 0, -1, ""},
      {"060155", -1, -1, "2.5"},
      {"800155", -1, -1, ""},
      {"0302006e", -1, -1, "6e"},
      {"8302006e", -1, -1, ""},
  };
  for (const auto& row : cases) {
    CAPTURE(std::string(row.der));
    const auto der = FromHex(row.der);
    ByteReader in(der);
    BerElement element;
    REQUIRE(ScanDerElement(in, element));
    CHECK_EQ(element.ReadInteger(number).Ok(), row.integer != -1);
    if (row.integer != -1) CHECK_EQ(number, row.integer);
    CHECK_EQ(element.ReadCount(number).Ok(), row.count != -1);
    if (row.count != -1) CHECK_EQ(number, row.count);
    const bool isOid = element.Tag() == tag::kOid;
    CHECK_EQ(element.ReadOid(text), isOid ? kOk : kDerBadContent);
    if (isOid) CHECK_EQ(text.Text(), row.text);
    const bool isBits = element.Tag() == tag::kBitString;
    CHECK_EQ(element.ReadBitString(bits), isBits ? kOk : kDerBadContent);
    if (isBits) CHECK_EQ(ToHex(bits), row.text);
  }

  // The count of unused bits is below 8, and 0 when no byte follows (X.690, 8.6.2).
  for (const char* malformed : {"030208ff", "030101", "0300"}) {
    CAPTURE(std::string(malformed));
    const auto der = FromHex(malformed);
    ByteReader in(der);
    BerElement element;
    REQUIRE(ScanDerElement(in, element));
    CHECK_EQ(element.ReadBitString(bits), kDerBadContent);
  }

  // Where another tag stands for the type, the caller names it; the addressed reads take any tag and say which.
  const auto der = FromHex("0a0105 8302006e");
  ByteReader in(der);
  BerElement enumerated;
  BerElement implicitBits;
  REQUIRE((ScanDerElement(in, enumerated) && ScanDerElement(in, implicitBits)));
  CHECK_OK(enumerated.ReadInteger(number, tag::kEnumerated));
  CHECK_EQ(number, 5);
  CHECK_OK(implicitBits.ReadBitString(bits, nullptr, tag::Implicit(3)));
  uint8_t found = 0;
  CHECK_OK(DerReadIntegerAt(FromHex("0a0105"), 0, number, &found));
  CHECK_EQ(found, tag::kEnumerated);
  CHECK_OK(DerReadOidAt(FromHex("800155"), 0, text));
  CHECK_EQ(text.Text(), "2.5");

  Asn1Node node;
  CHECK_OK(node.ParseAs(tag::kSequence, FromHex("3003 020105")));
  CHECK_EQ(node.ParseAs(tag::kSet, FromHex("3003 020105")), kDerBadContent);
  CHECK_EQ(node.ParseAs(tag::kSequence, FromHex("3003 020105"), 2), kDerBadElement);
}

TEST_CASE("the DER reader tells a bad element from a bad way to it") {
  const struct {
    const char* der;
    size_t index;
    Status status;
  } cases[] = {
      {"0484 00000001 aa", 0, kOk},         {"0485 0000000001 aa", 0, kDerBadElement},
      {"3080 0000", 0, kDerBadElement},     {"0402 aa", 0, kDerBadElement},
      {"0484 ffffffff", 0, kDerBadElement}, {"0500", 1, kDerBadElement},
      {"0405 aa 0500", 1, kDerBadContent},  {"1f01 aa", 0, kDerBadContent},
  };
  ByteBuffer out;
  for (const auto& row : cases) {
    CAPTURE(std::string(row.der));
    CHECK_EQ(DerReadElementAt(FromHex(row.der), row.index, out), row.status);
  }
  CHECK_EQ(DerReadIntegerBytesAt(FromHex("040100"), 0, out), kDerBadContent);

  size_t bits = 0;
  CHECK_OK(DerReadBitStringAt(FromHex("0303066e40"), 0, out, &bits));
  CHECK_EQ(ToHex(out), "6e40");
  CHECK_EQ(bits, 10);

  const auto wrapped = FromHex("3002 0500 ff");
  ByteView view = wrapped;
  CHECK_OK(DerUnwrap(view));
  CHECK_EQ(ToHex(view), "0500ff");
}

TEST_CASE("object identifiers follow X.690 whatever the size of their arcs") {
  const std::pair<const char*, const char*> cases[] = {
      {"1.2.840.113549", "2a864886f70d"},
      {"0.0", "00"},
      {"2.0", "50"},
      {"2.48.0", "810000"},
      {"2.999.3", "883703"},
      {"2.5.4.4294967299", "55049080808003"},  // 2.5.4.3 if it wrapped at 32 bits.
      {"2.25.329800735698586629295641978511506172918", "6983f09da7ebcfdee0c7a1a7b2c0948cc8f9d776"},
  };
  ByteBuffer out;
  for (const auto& [text, content] : cases) {
    CHECK_OK(EncodeOidContent(text, out));
    CHECK_EQ(ToHex(out), content);
    CHECK_OK(DecodeOidContent(FromHex(content), out));
    CHECK_EQ(out.Text(), text);
  }
  for (const char* content : {"", "55048003", "550483"})
    CHECK_EQ(DecodeOidContent(FromHex(content), out), kDerBadContent);
  CHECK_EQ(EncodeOidContent("1.2." + std::string(600, '9'), out), kDerWriteFailed);

  CHECK(IsDottedOid("1.2"));
  for (const char* text : {"", "1", "1.", ".1", "1..2", "1.a"}) CHECK_FALSE(IsDottedOid(text));
}

TEST_CASE("Asn1Node finds the children of BER elements") {
  const struct {
    const char* ber;
    Status status;
    size_t children;
  } cases[] = {
      {"3000", kOk, 0},
      {"3006 020105 020107 ffff", kOk, 2},
      {"3080 020105 0000", kOk, 1},
      {"3080 3080 020100 0000 0480 aa00bb 2000 0000", kOk, 2},
      {"3080 020105", kDerBadElement, 0},
      {"3002 0205", kDerBadElement, 0},
      {"3004 0500 0205", kDerBadContent, 0},
      {"", kDerBadElement, 0},
  };
  for (const auto& row : cases) {
    CAPTURE(std::string(row.ber));
    const auto bytes = FromHex(row.ber);
    Asn1Node node;
    CHECK_EQ(node.Parse(bytes), row.status);
    CHECK_EQ(node.ChildCount(), row.children);
    int32_t value = 0;
    CHECK_EQ(node.Child(row.children).ReadInteger(value), kDerBadElement);
  }
}

TEST_CASE("Asn1Node refuses deep nesting and walks long rows in linear time") {
  ByteBuffer nested;
  for (int i = 0; i < 100000; ++i) REQUIRE_OK(nested.AppendString("\x30\x80"));
  REQUIRE_OK(nested.AppendRepeated(200000, 0));
  Asn1Node node;
  CHECK_EQ(node.Parse(nested), kDerBadElement);

  DerWriter deep;
  for (int i = 0; i < kMaxAsn1Depth; ++i) REQUIRE_OK(DerWrapInTag(deep, tag::kSequence));
  CHECK_OK(node.ParseTree(deep.output));
  REQUIRE_OK(DerWrapInTag(deep, tag::kSequence));
  CHECK_EQ(node.ParseTree(deep.output), kDerBadElement);

  DerWriter wide;
  for (int i = 0; i < 100000; ++i) DerAppendEmpty(wide).Ignore();
  REQUIRE_OK(DerWrapInTag(wide, tag::kSequence));
  REQUIRE_OK(node.Parse(wide.output));
  size_t nulls = 0;
  for (const BerElement& child : node) nulls += child.Tag() == tag::kNull;
  CHECK_EQ(nulls, 100000);
}

TEST_CASE("an RSASSA-PSS identifier carries its parameters, or their defaults") {
  AlgorithmIdentifier algorithm;
  REQUIRE_OK(ReadAlgorithmIdentifier(FromHex("300d 06092a864886f70d01010a 3000"), algorithm));
  REQUIRE(algorithm.pss);
  CHECK_EQ(algorithm.pss->hashOid.Text(), "1.3.14.3.2.26");
  CHECK_EQ(algorithm.pss->saltLength, 20);

  const auto sha256 = FromHex(
      "303d 06092a864886f70d01010a 3030 a00d 300b 0609608648016503040201"
      "a11a 3018 06092a864886f70d010108 300b 0609608648016503040202 a203 020120");
  REQUIRE_OK(ReadAlgorithmIdentifier(sha256, algorithm));
  AlgorithmIdentifier copy;
  REQUIRE_OK(copy.CopyFrom(algorithm));
  CHECK_EQ(copy.pss->hashOid.Text(), "2.16.840.1.101.3.4.2.1");
  CHECK_EQ(copy.pss->maskGenerationHashOid.Text(), "2.16.840.1.101.3.4.2.2");
  CHECK_EQ(copy.pss->saltLength, 32);
  CHECK_EQ(Written([&](DerWriter& writer) { return WriteAlgorithmIdentifier(copy, writer); }), ToHex(sha256));
}

}  // namespace
}  // namespace tamble
