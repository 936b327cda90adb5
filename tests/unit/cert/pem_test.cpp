/*
 * Checks PEM in both directions: how encoded blocks are laid out, which boundary lines and bodies
 * the decoder accepts, and how headers inside a block are read. Decoding gives a status, a list of
 * blocks and an error text, and the tests look at all three because they can disagree. Headers
 * stay raw in the block until ParsePemHeaders splits them.
 */
#include "cert/keys/pem.h"

#include "support/test.h"

namespace tamble {
namespace {

TEST_CASE("PemEncode writes lines of 64 characters") {
  ByteBuffer text;
  // 48 bytes fill exactly 64 characters, and no empty line may follow; the 49th byte below spills
  // over as AA==.
  REQUIRE_OK(PemEncode(text, "X", std::vector<uint8_t>(48)));
  REQUIRE_OK(PemEncode(text, "Y", std::vector<uint8_t>(49)));
  const std::string line(64, 'A');
  CHECK_EQ(text.Text(), "-----BEGIN X-----\r\n" + line + "\r\n-----END X-----\r\n-----BEGIN Y-----\r\n" + line +
                            "\r\nAA==\r\n-----END Y-----\r\n");
}

TEST_CASE("PemDecode keeps the blocks before a fault") {
  // Mixes CR, CR LF and LF, and splits the base64 group YWJj over two lines; it still decodes to
  // abc.
  const std::string good = "text\n-----BEGIN A-----\rYW\r\nJj\n-----END A-----\n";
  const struct {
    std::string text;
    size_t blocks;
    const char* error;
  } cases[] = {
      {good + "between\n\t" + good, 2, ""},
      {"---- BEGIN A ----\nYWJj\n---- END A ----", 1, ""},
      {"------BEGIN A------\nYWJj\n------END A------", 0, "Invalid begin: ------BEGIN A------"},
      {"----------\n" + good, 0, "Invalid begin: ----------"},
      {good + "-----BEGIN A-----\nYWJj\n-----END B-----\n" + good, 1, "Invalid end: -----END B-----"},
      {"-----BEGIN A-----\nYWJj\n----END A----", 0, "Invalid end: ----END A----"},
      {"-----BEGIN A-----\nYWJj\nY=Jj\n-----END A-----", 0, "Invalid end: Y=Jj"},
      {"-----BEGIN A-----\n?\n-----END A-----", 0, "Invalid PEM line: ?"},
      {"-----BEGIN A-----\nYWJj\n", 0, ""},
  };
  for (const auto& row : cases) {
    CAPTURE(row.text);
    PemBlockList blocks;
    ByteBuffer error;
    // The status depends only on whether a block was found. A good block before a mismatched end
    // gives kOk along with an error text, and the good block after it is not read; an unfinished
    // block gives kFailed with no text.
    CHECK_EQ(PemDecode(row.text, blocks, error), row.blocks == 0 ? kFailed : kOk);
    CHECK_EQ(blocks.Count(), row.blocks);
    CHECK_EQ(error.Text(), row.error);
    for (const PemBlock& block : blocks) CHECK((block.label.Equals("A") && block.body.Equals("abc")));
  }
}

TEST_CASE("a PEM header goes on after a backslash") {
  PemBlockList blocks;
  ByteBuffer error;
  // The backslash and the line break after it vanish, leaving "one two". Only the first colon ends
  // a header's name, so X keeps a:b.
  REQUIRE_OK(PemDecode("---- BEGIN A ----\nComment: one \\\ntwo\nX:  a:b\nYWJj\n---- END A ----", blocks, error));
  CHECK_EQ(blocks[0].body.Text(), "abc");
  PackedStringList headers;
  REQUIRE_OK(ParsePemHeaders(blocks[0].headers.Text(), headers));
  CHECK_EQ(FindPemHeader(headers, "Comment"), "one two");
  CHECK_EQ(FindPemHeader(headers, "X"), "a:b");
}

}  // namespace
}  // namespace tamble
