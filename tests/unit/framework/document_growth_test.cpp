// Reading a document, building its tree and finding its last node take time in proportion to its size.

#include <chrono>

#include "support/document_events.h"
#include "support/test.h"

namespace tamble {
namespace {

/// Seconds that the best of three runs of `read` takes on `text`. `read` checks its own results.
double BestSeconds(const std::string& text, auto read) {
  double best = 1e9;
  for (int run = 0; run < 3; ++run) {
    const auto start = std::chrono::steady_clock::now();
    read(text);
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

/// Times `read` on `count` and on eight times `count` copies of `item`, between `head` and `tail`. Reading grows
/// linearly if the larger takes about eight times as long; a quadratic step would make it 64.
void CheckGrowsLinearly(std::string_view head, std::string_view item, std::string_view tail, size_t count, auto read) {
  const auto document = [&](size_t copies) {
    std::string text(head);
    for (size_t i = 0; i < copies; ++i) text += item;
    return text += tail;
  };
  const double small = BestSeconds(document(count), read);
  const double large = BestSeconds(document(8 * count), read);
  CAPTURE(small);
  CAPTURE(large);
  CHECK(large < 24 * small);
}

TEST_CASE("JSON takes time in proportion to its size") {
  CheckGrowsLinearly(R"({"items":[)", R"({"name":"caf\u00e9 \"au\" lait","n":-12.5e3,"list":[true,null,[["x"]]]},)",
                     R"({"end":1}]})", 1000, [](const std::string& text) {
                       JsonDocument document;
                       document.BuildDOM = true;
                       REQUIRE_OK(ParseInPieces(document, text, 4096));
                       REQUIRE_OK(document.SetXPath("/json/items/[last()]/end"));
                       CHECK(document.SelectedNodeValue() == "1");
                     });
}

TEST_CASE("XML takes time in proportion to its size") {
  CheckGrowsLinearly("<root xmlns:p='urn:p'>",
                     "<p:item id='17' kind=\"a&amp;b\">x &lt; y<!--c--><![CDATA[z]]><s/></p:item>\n",
                     "<end>1</end></root>", 1000, [](const std::string& text) {
                       XmlDocument document;
                       document.parser.BuildDOM = true;
                       REQUIRE_OK(ParseInPieces(document, text, 4096));
                       REQUIRE_OK(document.SetXPath("/root/end"));
                       CHECK(document.Selected().ElementText() == "1");
                     });
}

}  // namespace
}  // namespace tamble
