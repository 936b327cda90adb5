// Two bytes of options, a path, a line feed and a document. Splitting the document must change nothing.

#include "framework/byte_reader.h"
#include "support/document_events.h"

using namespace tamble;

namespace {

// Parses a document under the chosen options and flattens what can be observed into one string:
// the logged events, both statuses and what the path selects. The entry point takes options, path
// and document from the input and builds that string twice, once from single bytes and once from
// the whole document. Differing strings abort, unless the document mentions an encoding.
std::string Outcome(uint32_t options, std::string_view path, std::string_view text, size_t pieceSize) {
  constexpr bool XmlOptions::*kFlags[] = {&XmlOptions::Validating,
                                          &XmlOptions::BuildDOM,
                                          &XmlOptions::IgnoreBadElementPrefixes,
                                          &XmlOptions::IgnoreBadAttributePrefixes,
                                          &XmlOptions::AllowTextOutsideRoot,
                                          &XmlOptions::IncludeUnknownPrefixes,
                                          &XmlOptions::KeepOriginalText,
                                          &XmlOptions::HTMLComments,
                                          &XmlOptions::PreserveWhitespace,
                                          &XmlOptions::ValidateLessThanSign,
                                          &XmlOptions::AllowReservedCharacters,
                                          &XmlOptions::AllowLeadingDigit,
                                          &XmlOptions::DoubleByteText};
  LoggedXml document;
  // Takes one bit per flag from the lowest up, so the table's order fixes which input bit sets
  // which option. For 0x2002 the second bit sets BuildDOM, and the 1 left after thirteen halvings
  // sets the encoding below.
  for (const auto flag : kFlags) {
    document.parser.*flag = options % 2 != 0;
    options /= 2;
  }
  if (options % 2 != 0) document.parser.SetEncoding("UTF-8");

  const Status parsed = ParseInPieces(document, text, pieceSize);
  // A failed parse does not end the run: the path is still tried, and both statuses enter the
  // outcome, so errors must not depend on the pieces either.
  const Status selected = document.SetXPath(path);
  std::string_view source;
  document.RunConfig("XSubTree", source).Ignore();
  const XmlCursor cursor = document.Selected();
  ByteBuffer outcome;
  outcome.AppendAll({parsed, selected, cursor.ElementPrefix(), cursor.ElementText(), cursor.AttributeName(0), source})
      .Ignore();
  return document.events + std::string(outcome.Text());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ByteReader in({data, size});
  // An input too short to name the options sets them all.
  uint16_t word = 0;
  const uint32_t options = in.ReadUInt16(word).Ok() ? word : UINT32_MAX;
  const SplitText parts = SplitAtChar(AsText(in.Rest()), '\n');
  const bool differs =
      Outcome(options, parts.before, parts.after, 1) != Outcome(options, parts.before, parts.after, kMaxSize);
  // A declared encoding applies to later pieces only.
  if (differs && !Contains(parts.after, " encoding")) std::abort();
  return 0;
}
