// The options, errors and paths. tests/system/test_documents.py compares with xmllint and expat.

#include "support/document_events.h"
#include "support/test.h"

namespace tamble {
namespace {

/// `settings` are Config requests, between blanks, or NotValidating, or Reset.
void Configure(XmlDocument& document, std::string_view settings) {
  document.parser.BuildDOM = true;
  while (!settings.empty()) {
    const SplitText next = SplitAtChar(settings, ' ');
    if (next.before == "NotValidating") {
      document.parser.Validating = false;
    } else if (next.before == "Reset") {
      document.Reset();
    } else {
      REQUIRE_OK(document.RunConfig(next.before));
    }
    settings = next.after;
  }
}

TEST_CASE("XML gives the same events however it is split") {
  constexpr std::string_view kSample =
      "<?xml version='1.0'?>\n<!DOCTYPE a [<!ENTITY e ']>'>]><a xmlns:p='urn:x' b=c d>\n one \n two&lt;é😀&e; "
      "<!--c--><![CDATA[]]]]><p:b/><q:c></q:c ></a>";
  for (size_t pieceSize = 1; pieceSize <= kSample.size(); ++pieceSize) {
    LoggedXml document;
    Configure(document, "UseEncoding=utf-8 CodePage=65001");
    CHECK_OK(ParseInPieces(document, kSample, pieceSize));
    CHECK(document.events ==
          "pi xml version='1.0'\nblank \\n\nmeta DOCTYPE a [<!ENTITY e ']>'>]\nmap p urn:x\nstart  a\nblank \\n \n"
          "text one\ntext  \\n two\ntext <\ntext é\ntext 😀\ntext &e;\nblank  \ncomment c\nsection CDATA ]]\n"
          "start urn:x b\nend urn:x b\nerror Unknown element prefix (can't find namespace): q\nstart  c\n"
          "error Unknown element prefix (can't find namespace): q\nend  c\nend  a\nunmap p\n");
  }
}

TEST_CASE("The XML options decide an element's text") {
  using namespace std::literals;
  const std::string_view kCases[][3] = {
      {"", "<a> AT&T &#x41;&#0;&#99999999999; </a>", "AT&T A&#0;&#99999999999;"},
      {"PreserveWhitespace=1", "<a> x <b/> <b/></a>", " x "},
      {"PreserveWhitespace=1", "<a> \n</a>", " \n"},
      {"PreserveWhitespace=1", "<a> <b/> </a>", ""},
      {"ValidateLessThanSign=0", "<a>1 < 2 </3</a>", "1 < 2 </3"},
      {"AllowReservedCharacters=1", "<a $=1>a & b</a>", "a & b"},
      {"HTMLComments=1", "<a>x<!-- -- --->y</a>", "xy"},
      {"AllowLeadingDigit=1", "<1>x</1>", "x"},
      {"UseEncoding=UTF-8 CodePage=1252", "<a>é\xA9\xC3z</a>", "\xE9\xA9\xC3z"},
      {"UseEncoding=UTF-32BE UseEncoding=UTF-32", "\0\0\0<\0\0\0a\0\0\0>\0\0\0\xE9\0\0\0<\0\0\0/\0\0\0a\0\0\0>"sv,
       "\xE9"},
      {"NotValidating", "<script>a<b</script junk>", "a<b"},
      {"CharsetMode=1 Reset", "<a>\x81<\x82\x83</a>", "\x81<\x82\x83"},
  };
  for (const auto& c : kCases) {
    CAPTURE(c[1]);
    XmlDocument document;
    Configure(document, c[0]);
    CHECK_OK(ParseInPieces(document, c[1]));
    CHECK(document.Selected().ElementText() == c[2]);
  }

  LoggedXml plain;
  CHECK_OK(plain.Parse("<?xml encoding = 'UTF-16LE'?><a>&lt;"));
  CHECK(plain.events.ends_with("text &lt;\n"));
  CHECK(plain.Parse("</a>") == kXmlUtf16Unsupported);
}

TEST_CASE("Malformed XML gives its code and text") {
  std::string nested;
  for (int i = 0; i < 1000000; ++i) nested += "<a>";
  const struct {
    std::string_view settings, text;
    int code;
    std::string_view errorText;
  } kCases[] = {
      {"", nested, 200, "Out of memory."},
      {"NotValidating", nested, 200, "Out of memory."},
      {"", "<a><b></a>", 201, "Unbalanced element tag: a"},
      {"NotValidating", "</a>", 201, "Unbalanced element tag: a"},
      {"IgnoreBadElementPrefixes=0", "<p:a/>", 202, "Unknown element prefix (can't find namespace): p"},
      {"IgnoreBadAttributePrefixes=0", "<a xml:lang='x' p:b=''/>", 203,
       "Unknown attribute prefix (can't find namespace): p"},
      {"", "<a>1 < 2</a>", 204, "Unescaped character < in the XML"},
      {"", "<a>a & b</a>", 204, "Unescaped character & in the XML"},
      {"", "<a b$=1>", 204, "Invalid character $ used as the Attribute Name"},
      {"", "<a b=>", 204, "Invalid XML markup."},
      {"", "<a></a b>", 204, "Invalid XML markup."},
      {"", "<!-- -- -->", 204, "Invalid XML markup."},
      {"", "<a/><!--", 205, "Invalid end state for parser."},
      {"", "<a><b/>", 206, "Document contains unbalanced elements."},
      {"AllowTextOutsideRoot=0", "<a/>x", 212, "Invalid XML: the document contains text outside the root element."},
  };
  for (const auto& c : kCases) {
    CAPTURE(c.text.substr(0, 40));
    XmlDocument document;
    Configure(document, c.settings);
    CHECK(ParseInPieces(document, c.text).Code() == c.code);
    CHECK(document.ErrorText() == c.errorText);
  }
}

TEST_CASE("XML elements are selected by path") {
  XmlDocument document;
  Configure(document, "");
  CHECK(document.SetXPath("/") == kXmlNoTree);
  REQUIRE_OK(document.Parse("<a><b/><b x='1/2' y=z/><p:c xmlns:p='urn:'>EEEEEEEE</p:c><d>"));
  CHECK_OK(document.SetXPath("/[lastUnclosed()]"));
  CHECK(document.Selected().ElementName() == "d");
  REQUIRE_OK(document.Parse("</d></a>"));

  // Each path starts where the one before ended.
  const std::string_view kCases[][3] = {
      {"/a[1]//b[2]", "/a/b[2]", "<b x='1/2' y=z/>"},
      {"../[last()-1]", "/a/[3]", "<p:c xmlns:p='urn:'>EEEEEEEE</p:c>"},
      {"/[1]/b[@x='1/2']", "/a/b", "<b x='1/2' y=z/>"},
      {"../b[@y=z]", "/a/b", "<b x='1/2' y=z/>"},
      {"/a/urn:c", "/a/p:c", "<p:c xmlns:p='urn:'>EEEEEEEE</p:c>"},
      {"*76", "/a/p:c", "<b/>"},
  };
  std::string_view text;
  for (const auto& c : kCases) {
    CAPTURE(c[0]);
    CHECK_OK(document.SetXPath(c[0]));
    CHECK(document.parser.XPath() == c[1]);
    CHECK_OK(document.RunConfig("XSubTree", text));
    CHECK(text == c[2]);
  }
  CHECK(document.Selected().ChildCount() == -1);

  const std::pair<const char*, int> kFailures[] = {
      {"/x", 209},   {"/a[2]", 207}, {"/a/1b", 207},   {"/a/[5]", 207},       {"/a/[last()+1]", 207},
      {"/a/.", 207}, {"*80", 207},   {"/a/b[3]", 208}, {"/a/b[@x='1']", 208}, {"/a/..", 208}};
  for (const auto& failure : kFailures)
    CHECK_MESSAGE(document.SetXPath(failure.first).Code() == failure.second, failure.first);

  REQUIRE_OK(document.SetXPath("/a/c"));
  CHECK_OK(document.RunConfig("XContents", text));
  CHECK(text == "EEEEEEEE");
  Configure(document, "CacheContent=no");
  CHECK(document.RunConfig("XContents", text) == kXmlNoOriginalText);
}

}  // namespace
}  // namespace tamble
