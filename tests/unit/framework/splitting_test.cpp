#include "framework/line_buffer.h"
#include "framework/tokenizer.h"
#include "support/test.h"

namespace tamble {
namespace {

std::string Joined(Tokenizer tokens) {
  std::string all;
  while (const auto token = tokens.Next()) all += std::string(*token) + '|';
  return all;
}

std::string Joined(const PackedStringList& list) {
  std::string all;
  for (const std::string_view entry : list) all += std::string(entry) + '|';
  return all;
}

TEST_CASE("Texts are cut into tokens and lists") {
  CHECK(Joined(Tokenizer(" a \tb ")) == "a|b|");
  Tokenizer tokens(R"(a  k="x \" y" 'open end)");
  tokens.skipRepeatedDelimiters = false;
  tokens.honourQuotes = true;
  CHECK(Joined(tokens) == R"(a||k="x \" y"|'open end|)");

  PackedStringList list;
  REQUIRE_OK(SplitString(list, "a\t::::é ::", "::", EmptyPieces::kKeep));
  REQUIRE_OK(SplitTrimmed(" c , ,d\t", ',', list));
  CHECK(Joined(list) == "a||é||c|d\t|");
  REQUIRE_OK(SplitString(list, "a,,b,", ",", EmptyPieces::kSkip));
  CHECK(Joined(list) == "a|b|");
}

TEST_CASE("Header lines are split at the first colon outside quotes") {
  const std::string_view kCases[][3] = {{"Name: \tva:lue ", "Name", "va:lue "},
                                        {"\"a:b\":c", "\"a:b\"", "c"},
                                        {"\t more", "", " more"},
                                        {"Bare", "Bare", ""}};
  for (const auto& c : kCases) {
    CHECK(SplitHeaderLine(c[0]).before == c[1]);
    CHECK(SplitHeaderLine(c[0]).after == c[2]);
  }
}

TEST_CASE("LineBuffer finds the same lines however the data is split") {
  const struct {
    std::string_view endOfLine, data, lines;
  } kCases[] = {
      {"", "a\r\n\r\nbc\n\rd\n\ne\r\rf", "a||bc|d||e||"},
      {"\r\n", "abc\r\n\r\nd\ne\r\r\nf", "abc||d\ne\r|"},
  };
  for (const auto& c : kCases) {
    for (uint32_t cuts = 0; cuts < 1U << (c.data.size() - 1); cuts += 3) {
      LineBuffer buffer;
      REQUIRE_OK(buffer.Allocate(c.data.size()));
      buffer.SetLineMode(c.endOfLine.empty());
      if (!c.endOfLine.empty()) REQUIRE_OK(buffer.SetEndOfLine(c.endOfLine));
      std::string lines;
      for (size_t i = 0; i < c.data.size(); ++i) {
        if (!buffer.Write(AsBytes(c.data.substr(i, 1)))) FAIL("no room");
        if ((cuts >> i & 1) == 0 && i + 1 < c.data.size()) continue;
        while (const auto line = buffer.ReadLine()) lines += std::string(AsText(*line)) + '|';
      }
      REQUIRE(lines == c.lines);
      REQUIRE(AsText(*buffer.TakeData()) == "f");
    }
  }
}

TEST_CASE("LineBuffer makes room by moving unread bytes, and never grows") {
  LineBuffer buffer;
  REQUIRE_OK(buffer.Allocate(5));
  REQUIRE(buffer.Write(AsBytes("abcde")));
  CHECK(buffer.GetFreeSpace().empty());
  CHECK(AsText(*buffer.TakeData(2)) == "ab");
  CHECK_FALSE(buffer.CommitWrite(1));
  CHECK_FALSE(buffer.Write(AsBytes("fgh")));
  CHECK(buffer.Write(AsBytes("fg")));
  CHECK(AsText(*buffer.ReadLine()) == "cdefg");
  CHECK_FALSE(buffer.ReadLine());
}

}  // namespace
}  // namespace tamble
