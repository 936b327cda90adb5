/*
 * Connects the parser to the component's configuration and error state. Config looks the keyword
 * up in a table whose entries read or write a member of the document or its parser, or run a
 * query, and leaves the remaining keywords to the base class. Failures of a query for original
 * text go through Report, which passes the status and the parser's text to SetError.
 */
#include "framework/xml/xml_document.h"

#include "framework/setting.h"

namespace tamble {
namespace {

// Chains two member pointers, so that a table entry can reach an option or method of the parser
// inside the document.
template <auto kMemberOfParser>
constexpr auto kParser = kMember<&XmlDocument::parser, kMemberOfParser>;

}  // namespace

// The owner's CharsetMode is read before the error state is reset, which takes it from the system again.
void XmlDocument::Reset() {
  ErrorOnEmptyAttr = false;
  parser.DoubleByteText = CharsetMode != 0;
  // Events arrive at this object's overrides. The parser cannot be copied, so the pointer stays
  // with its own document.
  parser.handler = this;
  ResetErrorState();
}

template <XmlSpan (XmlCursor::*kSpan)() const>
Status XmlDocument::QueryOriginalText(XmlDocument& document, const ConfigRequest& request, ByteBuffer& result) {
  std::string_view text;
  // A request that is no query skips this and yields an empty result.
  if (request.query) TRY(document.Report(document.parser.OriginalText((document.Selected().*kSpan)(), text)));
  return result.AssignString(text);
}

Status XmlDocument::Config(const ConfigRequest& request, ByteBuffer& result) {
  static constexpr Setting<XmlDocument> kSettings[] = {
      Flag<kParser<&XmlOptions::IgnoreBadAttributePrefixes>>("IgnoreBadAttributePrefixes"),
      Flag<kParser<&XmlOptions::IgnoreBadElementPrefixes>>("IgnoreBadElementPrefixes"),
      Flag<kParser<&XmlOptions::AllowMoreThanOneRoot>>("AllowMoreThanOneRoot"),
      Flag<kParser<&XmlOptions::AllowTextOutsideRoot>>("AllowTextOutsideRoot"),
      Flag<kParser<&XmlOptions::IncludeUnknownPrefixes>>("IncludeUnknownPrefixes"),
      NumericFlag<kParser<&XmlOptions::KeepOriginalText>>("CacheContent"),
      NumericFlag<kParser<&XmlOptions::KeepOriginalText>>("KeepOriginalText"),
      Flag<kParser<&XmlOptions::DisableEvalEntityEvent>>("DisableEvalEntityEvent"),
      {"XSubTree", QueryOriginalText<&XmlCursor::SubTree>},
      {"XContents", QueryOriginalText<&XmlCursor::Contents>},
      NumericFlag<kParser<&XmlOptions::HTMLComments>>("HTMLComments"),
      Text<kParser<&XmlParser::EncodingName>, kParser<&XmlParser::SetEncoding>>("UseEncoding"),
      Flag<kParser<&XmlOptions::PreserveWhitespace>>("PreserveWhitespace"),
      Flag<&XmlDocument::ErrorOnEmptyAttr>("ErrorOnEmptyAttr"),
      Flag<kParser<&XmlOptions::AllowLeadingDigit>>("AllowLeadingDigit"),
      Flag<kParser<&XmlOptions::ValidateLessThanSign>>("ValidateLessThanSign"),
      Flag<kParser<&XmlOptions::AllowReservedCharacters>>("AllowReservedCharacters"),
  };
  if (const auto* setting = FindSetting(kSettings, request)) return setting->apply(*this, request, result);
  // A new code page is stored here and the request still goes on to the base class, as does a
  // query for it.
  if (request.keyword.MatchesKeyword("CodePage") && !request.query) parser.CodePage = request.ValueAsInt();
  return Component::Config(request, result);
}

}  // namespace tamble
