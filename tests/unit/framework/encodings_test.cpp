// The lenient and the strict corners. tests/system/test_framework.py compares the main paths with Python's codecs.

#include "framework/base64.h"
#include "framework/code_page.h"
#include "framework/hex.h"
#include "framework/idna.h"
#include "framework/unicode.h"
#include "framework/wide_text.h"
#include "support/test.h"

namespace tamble {
namespace {

TEST_CASE("Base64 gives the vectors of RFC 4648, and wraps between lines only") {
  const std::string_view kEncodings[] = {"", "Zg==", "Zm8=", "Zm9v", "Zm9vYg==", "Zm9vYmE=", "Zm9vYmFy"};
  for (size_t n = 0; n < std::size(kEncodings); ++n) {
    // Takes the first n letters of "foobar", so n is also the index of the expected encoding.
    const std::string_view plain("foobar", n);
    ByteBuffer text;
    REQUIRE_OK(AppendBase64(text, AsBytes(plain)));
    CHECK(text.Text() == kEncodings[n]);
    REQUIRE_OK(Base64DecodeInPlace(text, {.strict = true}));
    CHECK(text.Text() == plain);
  }
  ByteBuffer text;
  // 96 zero bytes give 128 letters, exactly two lines. No line break may follow the second.
  REQUIRE_OK(AppendBase64(text, std::vector<uint8_t>(96), {.lineLength = 64}));
  CHECK(text.Text() == std::string(64, 'A') + "\r\n" + std::string(64, 'A'));
}

TEST_CASE("Base64 decoding is lenient unless asked") {
  // A null result means that decoding must fail. Lenient decoding stops at the first "=" and keeps
  // the bits of a lone last letter: in "YWJjY=" the final Y is 24, which moved up two bits is
  // 0x60, the backquote.
  const struct {
    std::string_view text;
    Base64Options options;
    const char* decoded;
  } kCases[] = {
      {"Y W*Jj", {}, "abc"},
      {"YWI=YWJj", {}, "ab"},
      {"YWJjY=", {}, "abc`"},
      {"YW Jj", {.strict = true}, nullptr},
      {"YW Jj", {.strict = true, .skipBlanks = true}, "abc"},
      {"YWI", {.strict = true}, nullptr},
      {"YWJjY", {.strict = true}, nullptr},
      {"-_8", {.urlSafe = true}, "\xFB\xFF"},
      {"+/8=", {.urlSafe = true, .strict = true}, nullptr},
  };
  for (const auto& c : kCases) {
    CAPTURE(c.text);
    ByteBuffer buffer = BufferOf(c.text);
    CHECK(Base64DecodeInPlace(buffer, c.options) == (c.decoded != nullptr ? kOk : kFailed));
    if (c.decoded != nullptr) CHECK(buffer.Text() == c.decoded);
  }
}

TEST_CASE("Base64 text is told from other data") {
  for (const char* text : {"YWJj", " YW\r\nJj\n", "YQ== "}) CHECK(IsBase64Text(text));
  // Blanks may stand around the groups and between letters, but not inside the padding. Nothing
  // but blanks may follow the padding, and the URL-safe "-" does not count.
  for (const char* text : {"", " ", "YWJ", "YQ= =", "Y===", "YQ==YWJj", "YW-j"}) CHECK_FALSE(IsBase64Text(text));

  ByteBuffer out = BufferOf("before");
  // Set to true beforehand so that the call is seen to clear it. Data that is not Base64 is no
  // error, and the buffer keeps its text.
  bool isText = true;
  CHECK_OK(Base64DecodeIfText(out, AsBytes("YW\tJj"), isText));
  CHECK((!isText && out.Text() == "before"));
  // The decoder has to pass over the note before the BEGIN line, take a lone CR as a line end, and
  // do without a line end after END.
  CHECK_OK(AssignDecodedPem(out, "BEGIN X", AsBytes("note\n-----BEGIN X-----\rYW\r\nJj\n-----END X-----")));
  CHECK(out.Text() == "abc");
}

TEST_CASE("Hexadecimal text and dumps") {
  ByteBuffer buffer;
  // The pairs are 0a, 1B, x1, ab and a lone c. A pair that is not hexadecimal and an unfinished
  // one each become FF.
  REQUIRE_OK(AppendFromHex(buffer, "0a1Bx1abc"));
  REQUIRE_OK(HexEncodeInPlace(buffer, false));
  CHECK(buffer.Text() == "0A1BFFABFF");

  buffer.Clear();
  // Seventeen bytes run one over a row of 16. The short row is padded to full width and gets no
  // line end.
  REQUIRE_OK(AppendHexDump(buffer, AsBytes("0123456789abcde\x7F~"), "> "));
  CHECK(buffer.Text() ==
        "> 00000000  30 31 32 33 34 35 36 37 38 39 61 62 63 64 65 7F    0123456789abcde.\r\n"
        "> 00000010  7E                                                 ~               ");
}

TEST_CASE("A failed conversion leaves the buffer as it was") {
  // 0xE9 opens a three-byte UTF-8 sequence, and "t" cannot continue it.
  ByteBuffer buffer = BufferOf("\xE9t");
  CHECK(Utf8ToUtf16Le(buffer) == kCharsetConversionFailed);
  // These are overlong forms of CR and LF, which are not valid UTF-8 and must not become line
  // breaks in a host name.
  CHECK(AppendIdnHost(buffer, "a\xC0\x8D\xC0\x8A") == kCharsetConversionFailed);
  CHECK(buffer.Text() == "\xE9t");
  // An "A" followed by a lone low surrogate: the first unit could be converted, yet the buffer
  // must stay whole.
  buffer = BufferOf(FromHex("0041 dc00"));
  CHECK(Utf16BeToUtf8(buffer) == kCharsetConversionFailed);
  CHECK(ToHex(buffer) == "0041dc00");
}

TEST_CASE("Code pages convert through the system") {
  ByteBuffer buffer;
  REQUIRE_OK(AssignAnsiAsUtf8(buffer, "\x80 M\xFCller"));
  CHECK(buffer.Text() == "€ Müller");
  WideText wide;
  // 0xC0 is U+0410 in code page 1251, stored low byte first as 10 04.
  REQUIRE_OK(wide.SetAndWiden("\xC0z", 1251));
  CHECK(ToHex(wide.View()) == "10047a00");
  CHECK(wide.SetAndWiden("z", 12345) == kCharsetConversionFailed);
  // Unlike the buffers above, a WideText is emptied by a failed conversion.
  CHECK(wide.CString()[0] == 0);
}

TEST_CASE("International host names are written as in RFC 3492") {
  // The last row uses two other full stops that also separate labels and come out as ".". A label
  // that is plain ASCII keeps its capitals, and the final dot stays.
  const std::pair<std::string_view, std::string_view> kCases[] = {
      {"他们为什么不说中文", "xn--ihqwcrb4cv8a8dqg056pqjye"},
      {"Pročprostěnemluvíčesky", "xn--Proprostnemluvesky-uyb24dma41a"},
      {"3年B組金八先生", "xn--3B-ww4c5e180e575a65lsy2b"},
      {"安室奈美恵-with-SUPER-MONKEYS", "xn---with-SUPER-MONKEYS-pc58ag80a8qai00g7n9n"},
      {"bücher。😀｡Example.", "xn--bcher-kva.xn--e28h.Example."},
  };
  for (const auto& [host, ascii] : kCases) {
    ByteBuffer20 out;
    REQUIRE_OK(AppendIdnHost(out, host));
    CHECK(out.Text() == ascii);
  }
}

// A name that DNS cannot carry is refused before its encoding, which takes time in the square of a label's length,
// can keep a redirect busy for minutes.
TEST_CASE("A host name longer than 253 octets in its ASCII form is refused") {
  const std::string label(63, 'a');
  // Three labels of 63, three dots and one label of 61 make exactly 253.
  const std::string longest = label + '.' + label + '.' + label + '.' + label.substr(2);
  std::string international;
  for (int i = 0; i < 250; ++i) international += "\u4E00";
  // A final dot does not count towards the limit. The encoded first label and its dot take 14
  // characters, so cutting 14 from the longest name gives 253 again, and cutting 13 gives 254.
  const struct {
    std::string host;
    Status expected;
  } kCases[] = {
      {longest, kOk},
      {longest + '.', kOk},
      {longest + 'a', kFailed},
      {"b\u00FCcher." + longest.substr(14), kOk},  // xn--bcher-kva
      {"b\u00FCcher." + longest.substr(13), kFailed},
      {international, kFailed},
      {"a." + international + ".b", kFailed},
  };
  for (const auto& row : kCases) {
    CAPTURE(row.host.size());
    ByteBuffer out;
    CHECK(AppendIdnHost(out, row.host) == row.expected);
    CHECK(out.IsEmpty() == row.expected.Failed());
  }
}

}  // namespace
}  // namespace tamble
