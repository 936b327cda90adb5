/*
 * Checks that names survive the trip between text and DER, that their texts compare and split by
 * one set of rules, and that a certificate's names match the right hosts. Text goes through a
 * DerWriter into a buffer, which the readers turn back into text, so writer and reader test each
 * other. Hand-made hex supplies shapes that no text here produces. The host table builds its
 * alternative names byte by byte and gets its subjects from NameDer. The tests share no state.
 */
#include "cert/x509/name.h"

#include "cert/x509/general_names.h"
#include "cert/x509/host_name.h"
#include "cert/x509/name_compare.h"
#include "support/test.h"

namespace tamble {
namespace {

using namespace std::string_literals;

ByteBuffer NameDer(std::string_view text) {
  DerWriter writer;
  REQUIRE_OK(NameTextToDer(text, writer));
  return BufferOf(writer.output);
}

TEST_CASE("a name goes from text to DER and back") {
  // Each text must already be in the spelling that the reader produces, because it is compared
  // with its own round trip. The ending shows the string type chosen: 13 PrintableString, 16
  // IA5String, 0c UTF8String, 1e BMPString. The lone byte E9 is not valid UTF-8, so it is stored
  // as the character 00e9 and comes back as one byte.
  const std::pair<const char*, const char*> cases[] = {
      {"CN=a", "130161"},
      {R"(CN="a, b")", "1304612c2062"},
      {R"(O="a\"b", CN=c)", "130163"},
      {"DC=com", "1603636f6d"},
      {"CN=\xC3\xA9", "0c02c3a9"},
      {"CN=\xE9", "1e0200e9"},
      {R"(CN=" a")", "13022061"},
      {"1.2.3=x, S=y, CN=", "06035504031300"},
  };
  ByteBuffer text;
  for (const auto& [name, ending] : cases) {
    const ByteBuffer der = NameDer(name);
    // Two hex digits make one byte, so "130161" compares the last three bytes; the headers before
    // them are not compared here.
    CHECK_EQ(ToHex(der.View().last(strlen(ending) / 2)), ending);
    CHECK_OK(NameDerToText(der, text));
    CHECK_EQ(text.Text(), name);
  }

  // One SET holds both attributes here, so a space joins them instead of a comma. The BMPString
  // unit 20ac becomes the three UTF-8 bytes E2 82 AC.
  CHECK_OK(NameDerToText(FromHex("3017 3115 3008 060355040a 130161 3009 0603550403 1e0220ac"), text));
  CHECK_EQ(text.Text(), "O=a CN=\xE2\x82\xAC");
  // The attribute has a type but no value after it.
  CHECK_EQ(NameDerToText(FromHex("3009 3107 3005 0603550403"), text), kDerBadElement);

  DerWriter writer;
  CHECK_EQ(NameTextToDer("CN=a, O", writer), kFailed);
  CHECK_EQ(NameTextToDer("Colour=red", writer), kFailed);
}

TEST_CASE("names are compared in one spelling, and other texts as they are") {
  // Aliases and dotted numbers become one short type, blanks around the separators and a trailing
  // comma go, and the parts are sorted by type and then by value, so OU= comes before OU=b. Text
  // that is not a name passes through unchanged with kOk.
  const std::pair<const char*, const char*> cases[] = {
      {"OID.2.5.4.3=x, o=y", "CN=x,O=y"},
      {"O = y ,CN=x,", "CN=x,O=y"},
      {"title=t, S=s, EmailAddress=e, 2.5.4.8=r", "E=e,ST=r,ST=s,T=t"},
      {R"(OU=b, O="a\", b", OU=, L=c\,d)", R"(L=c\,d,O="a\", b",OU=,OU=b)"},
      {"no name", "no name"},
  };
  ByteBuffer normalised;
  for (const auto& [text, expected] : cases) {
    CHECK_OK(NormaliseNameText(text, normalised));
    CHECK_EQ(normalised.Text(), expected);
  }
  CHECK_FALSE(NamesEqual("O=a CN=b", "O=c CN=d"));
  CHECK_FALSE(NamesEqual("CN=a", "CN=A"));
  CHECK(NamesEqualIgnoreCase("CN=a, O=b", "o=B,cn=A"));
}

TEST_CASE("FindNameInList prefers an equal name to one that contains the selector") {
  PackedStringList names;
  for (const char* name : {"", "CN=server2, O=x", "CN=server, O=x", "CN=other"}) REQUIRE_OK(names.AppendString(name));
  // The empty name at index 0 is never chosen, so "*" and "" give 1. "SERVER" equals no whole name
  // and takes the first that contains it, server2 at 1, while the full name in another order and
  // case finds index 2.
  const std::pair<const char*, size_t> cases[] = {{"*", 1},     {"", 1},        {"o=X,cn=server", 2},   {"SERVER", 1},
                                                  {"other", 3}, {"cn = ot", 3}, {"unknown", kNotFound}, {" ", 1}};
  for (const auto& [selector, index] : cases) CHECK_EQ(FindNameInList(names, selector), index);
}

TEST_CASE("SplitNameList resolves quotes and escapes") {
  PackedStringList entries;
  REQUIRE_OK(SplitNameList(R"(O="a, b", CN=c\,\41\x ,, )", entries));
  // The pair \41 is hex for A, but \x is no hex pair and keeps its backslash. The doubled comma
  // yields one empty entry; the blank after the last comma yields none.
  CHECK_EQ(std::vector(entries.begin(), entries.end()), std::vector<std::string_view>{"O=a, b", R"(CN=c,A\x)", ""});
}

TEST_CASE("a BMPString with half a character is no name") {
  // Both values have seven bytes, so one is left over after three two-byte characters. The first
  // would read as a.b if that byte were ignored; the second has the bytes of each pair swapped.
  for (const char* value : {"0061002e0062 ff", "61002e006200 ff"}) {
    const std::string name = "3012 3110 300e 0603550403 1e07"s + value;
    CHECK_FALSE(MatchHostToCommonName(FromHex(name), "a.b"));
  }
  CHECK(MatchHostToCommonName(FromHex("3011 310f 300d 0603550403 1e06 0061002e0062"), "a.b"));
}

TEST_CASE("general names go from text to DER and back") {
  DerWriter writer;
  for (const char* entry : {"dns:d", " ip:10.0.0.1 ", "email:e@x"}) REQUIRE_OK(WriteGeneralName(writer, entry));
  // A refused entry must leave nothing behind in the shared writer, or the text expected below
  // would differ.
  for (const char* entry : {"ip:10.0.1", "ip:1.2.3.256", "fax:1"}) CHECK_EQ(WriteGeneralName(writer, entry), kFailed);
  // The first element is an otherName whose UTF8String is "up", printed without a prefix in both
  // styles. The second, a500, is empty and yields an empty entry, hence the trailing separator.
  REQUIRE_OK(writer.output.Append(FromHex("a009 06012a a004 0c027570 a500")));
  // Wrapping comes last because it puts everything written so far into one SEQUENCE.
  REQUIRE_OK(DerWrapInTag(writer, tag::kSequence));

  ByteBuffer text;
  CHECK_OK(GeneralNamesToText(writer.output, text, true));
  CHECK_EQ(text.Text(), "dns:d,ip:10.0.0.1,email:e@x,up,");
  CHECK_OK(GeneralNamesToText(writer.output, text, false));
  CHECK_EQ(text.Text(), "d, 10.0.0.1, e@x, up, ");
}

TEST_CASE("host names") {
  // The length is a single byte, so a value must stay below 128 bytes for this to be valid DER.
  const auto element = [](uint8_t tag, const std::string& value) {
    return std::string{static_cast<char>(tag), static_cast<char>(value.size())} + value;
  };
  const auto dns = [&](const std::string& name) { return element(kDnsNameTag, name); };
  const auto ip = [&](const char* hex) { return element(kIpAddressTag, std::string(AsText(FromHex(hex)))); };
  // If the names were joined into text and split again at commas, this one URI would look like a
  // URI and a DNS name. The otherName below carries the same bait in its value.
  const std::string uri = element(tag::Implicit(6), "x,dns:victim");
  const std::string otherName =
      element(tag::Explicit(0), "\x06\x01\x2A" + element(tag::Explicit(0), element(tag::kUtf8String, "dns:victim")));
  const std::string ipv6 = ip("20010db8 00000000 00000000 01020304");

  const struct {
    // A std::string, so that the rows with the s suffix keep their embedded null byte.
    std::string subject;
    std::string alternativeNames;
    const char* host;
    bool matches;
  } cases[] = {
      {"O=x, CN=Example.com", "", "example.COM", true},
      {"CN=example.com", "", "www.example.com", false},
      {"CN=a, CN=b", "", "b", false},
      {"O=x", "", "", false},
      {"", dns("a.test") + dns("b.test"), "b.test", true},

      {"CN=*.example.com", "", "www.example.com", true},
      {"", dns("*.example.com"), "WWW.example.com", true},
      {"", dns("*.example.com"), "example.com", false},
      {"", dns("*.example.com"), ".example.com", false},
      {"", dns("*.example.com"), "a.b.example.com", false},
      {"", dns("*"), "localhost", false},
      {"", dns("*.com"), "example.com", false},
      {"", dns("*.com."), "example.com.", false},
      {"", dns("w*.example.com"), "www.example.com", false},
      {"", dns("*.*.com"), "www.example.com", false},
      {"", dns("ww?.example.com") + dns("[w]ww.example.com") + dns("\\www.example.com"), "www.example.com", false},

      {"CN=victim\0.evil"s, "", "victim", false},
      {"", dns("victim\0.evil"s), "victim", false},
      {"", uri + otherName, "victim", false},
      {R"(O="x\\",CN=victim,")", "", "victim", false},

      {"CN=victim", dns("other"), "victim", false},
      {"CN=victim", "\x82\x7F", "victim", false},
      {"CN=host", ip("0a000001"), "host", true},

      {"", ip("0a000001"), "10.0.0.1", true},
      {"", ip("0a000001"), "10.0.0.2", false},
      {"CN=10.0.0.1", "", "10.0.0.1", true},
      {"CN=10.0.0.1", ip("0a000002"), "10.0.0.1", false},
      {"CN=*.0.0.1", "", "10.0.0.1", false},
      {"", dns("*.0.0.1") + dns("10.0.0.1"), "10.0.0.1", false},
      {"", ip("612e6263"), "a.bc", false},
      {"", ipv6, "2001:db8::102:304", true},
      {"", ipv6, "[2001:DB8:0:0:0:0:1.2.3.4]", true},
      {"", ipv6, "2001:db8::1.2.3.4%3", true},
      {"", ipv6, "2001:db8::102:305", false},
      {"", ipv6, "2001:db8::0::102:304", false},
      {"", ipv6, "1.2.3.4", false},

      {"", dns("exact.test"), "EXACT.test.", true},
      {"CN=exact.test", "", "exact.test.", true},
      {"", dns("*.exact.test"), "a.exact.test.", true},
      {"", dns("exact.test"), "exact.test..", false},
      {"", dns("exact.test."), "exact.test..", false},
      {"", dns("*.exact.test."), "a.exact.test..", false},
      {"CN=exact.test.", "", "exact.test..", false},
      {"", dns("a..exact.test") + dns("*.a..exact.test"), "a..exact.test", false},
      {"", dns("*.a..exact.test"), "b.a..exact.test", false},
      {"", dns("exact.test"), ".", false},

      {"", ip("7f00000a"), "127.0.0.10", true},
      {"", ip("7f00000a00") + ip("00000000000000000000ffff7f00000a"), "127.0.0.10", false},
      {"", ip("7f00000a"), "127.0.0.010", false},
      {"", ip("7f000008"), "127.0.0.010", false},
      {"", ip("7f000001"), "127.1", false},
      {"", ip("7f000001"), "0x7f.0.0.1", false},
      {"", ip("7f000001"), "2130706433", false},
      {"", ip("7f000001"), "127.0.0.1.", false},
      {"", ip("7f000001") + dns("127.0.0.010"), "127.0.0.010", false},
      {"CN=127.0.0.010", "", "127.0.0.010", false},
      {"", dns("127.0.0.0x1"), "127.0.0.0x1", false},
      {"", dns("*.0.0.0x"), "127.0.0.0x", false},
  };
  for (const auto& row : cases) {
    CAPTURE(row.subject);
    CAPTURE(row.alternativeNames);
    CAPTURE(std::string(row.host));
    // No alternative names means zero bytes, not an empty SEQUENCE.
    const std::string names = row.alternativeNames.empty() ? "" : element(tag::kSequence, row.alternativeNames);
    CHECK_EQ(MatchHostToNames(NameDer(row.subject), AsBytes(names), row.host), row.matches);
  }
}

}  // namespace
}  // namespace tamble
