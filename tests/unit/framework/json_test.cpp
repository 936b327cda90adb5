// The lenient corners, errors and paths. tests/system/test_documents.py compares with Python's json.

#include "support/document_events.h"
#include "support/test.h"

namespace tamble {
namespace {

// Gathers the leniencies in one text: enclosing parentheses, comments, capitals in TRUE, the
// number "-.e", an unknown escape and trailing commas. The comma after null adds a fourth, empty
// element to "keys", which the path test below relies on.
constexpr std::string_view kKeys = R"json(({"keys" /* c */: [{"kty":"EC"}, {"kty":"O\u004BP\x","n":-.e// c
,"a[b]":TRUE,}, null,], "e":{}}) // end)json";

TEST_CASE("JSON gives the same events however it is split") {
  LoggedJson whole;
  REQUIRE_OK(ParseInPieces(whole, kKeys));
  CHECK(whole.events.starts_with("begin\nstart json\nstart keys\nblank  \n"));
  // Piece sizes from 1 up cut the text inside names, escapes, numbers and comments, so the parser
  // has to carry its state from one piece to the next.
  for (size_t pieceSize = 1; pieceSize < kKeys.size(); ++pieceSize) {
    LoggedJson split;
    CHECK_OK(ParseInPieces(split, kKeys, pieceSize));
    CHECK(split.events == whole.events);
  }
}

TEST_CASE("Malformed and incomplete JSON is refused") {
  for (const char* text :
       {"",   "TRUE",     "1,",    "{\"a\":1x}", "{\"a\" 1}", "{a:1}", "{\"a\":}", "{\"a\":]", "[,1]", "[1}",
        "{]", "[falsey]", "[nul]", "[1 2]",      "[/x]",      "[1",    "\"a",      "\"\\u\"",  "({}",  "{}/*"}) {
    CAPTURE(text);
    JsonDocument document;
    CHECK(ParseInPieces(document, text) == kInvalidJson);
    CHECK(document.ErrorText() == "Invalid JSON markup.");
  }
  // Refused where the fault lies, and Finish() keeps the first text.
  for (const char* text : {"{\"a\":}", "{\"a\":]", "[1,}", "{\"a\":,"}) {
    CAPTURE(text);
    JsonDocument document;
    CHECK(document.Parse(text) == kInvalidJson);
    CHECK(document.ErrorText() == "Invalid JSON markup.");
  }
  // Here a complete document comes first, so the fault is what follows it, and the text differs
  // from that of broken markup.
  for (const char* text : {"{} {}", "({}))", "{})", "1 2", "{\"a\":1}{\"b\":2}"}) {
    CAPTURE(text);
    JsonDocument document;
    CHECK(document.Parse(text) == kInvalidJson);
    CHECK(document.Finish() == kInvalidJson);
    CHECK(document.ErrorText() == "Unexpected content found after end of JSON document.");
  }
}

TEST_CASE("JSON nodes are selected by both forms of path") {
  JsonDocument document;
  // No tree exists before parsing, and BuildDOM has to be set before the text is read for one to
  // be built.
  CHECK(document.SetXPath("/json") == kNoJsonTree);
  document.BuildDOM = document.RawContainerText = true;
  document.ValueCleanup = JsonOptions::kStripQuotes | JsonOptions::kDecodeEscapes;
  REQUIRE_OK(ParseInPieces(document, kKeys));

  // Each path starts where the one before ended.
  const struct {
    std::string_view path, canonical, name, value;
    JsonType type;
  } kCases[] = {
      {"json/KEYS/[2]/kty", "/json/keys/[2]/kty", "kty", "OKP\\x", JsonType::kString},
      {"../a\\[b\\]", "/json/keys/[2]/a[b]", "a[b]", "TRUE", JsonType::kBoolean},
      {"/*[1]/keys/[last()-3]/", "/json/keys/[1]", "[1]", R"({"kty":"EC"})", JsonType::kObject},
      {"$.keys[1].n", "$['keys'][1]['n']", "n", "-.e", JsonType::kNumber},
      {"$['keys'][2]", "$['keys'][2]", "[2]", "null", JsonType::kNull},
      {"./../[last()]", "/json/keys/[4]", "[4]", "", JsonType::kObject},
      {"$.e", "$['e']", "e", "{}", JsonType::kObject},
  };
  for (const auto& c : kCases) {
    CAPTURE(c.path);
    JsonType type = {};
    REQUIRE_OK(document.SetXPath(c.path));
    CHECK(document.XPath() == c.canonical);
    CHECK(document.SelectedNodeName() == c.name);
    CHECK(document.SelectedNodeValue() == c.value);
    CHECK_OK(document.SelectedNodeType(type));
    CHECK(type == c.type);
  }
  // 4294967297 is 2^32 + 1 and must not wrap round to element 1.
  for (const char* path : {"/keys", "/json[2]", "/json/[0]", "/json/[3]", "/json/..", "/json/keys[x]",
                           "/json/[4294967297]", "$..kty", "$.keys[4]", "$['keys"}) {
    CAPTURE(path);
    CHECK(document.SetXPath(path) == kInvalidJsonPath);
  }
  // The failed paths left the selection on the last node found.
  CHECK(document.SelectedNodeName() == "e");
  CHECK(document.HasXPath("/json/"));
  // HasXPath moved the selection to the root: its children are "keys" and "e", whereas "e" has
  // none.
  CHECK(document.SelectedChildCount() == 2);
}

TEST_CASE("A million nested JSON arrays need no stack") {
  // Deep enough that a function calling itself once per level would overflow the stack, whether in
  // parsing, selecting or freeing the tree.
  constexpr size_t kDepth = 1000000;
  JsonDocument document;
  document.BuildDOM = true;
  REQUIRE_OK(ParseInPieces(document, std::string(kDepth, '[') + std::string(kDepth, ']')));
  CHECK_OK(document.SetXPath("/json" + std::string(kDepth, '/')));
  // The outermost array is "/json" itself, 5 characters. Each of the other 999,999 adds "/[1]",
  // which is 4.
  CHECK(document.XPath().size() == 5 + 4 * (kDepth - 1));
}

}  // namespace
}  // namespace tamble
