/*
 * Turns tags, text and entities that the tokenizer has recognised into events and, with BuildDOM,
 * into a tree. Attributes are collected before their tag is opened, and namespace declarations
 * among them take effect at once, so OpenTag can already resolve names with them. The stacks of
 * open elements and namespaces grow with start tags and shrink together in CloseTag. The first
 * failure met while feeding text is kept in the document and ends later calls of Parse at their
 * start.
 */
#include "framework/xml/xml_parser.h"

#include "framework/unicode.h"

namespace tamble {
namespace {

/// The character that "#233" or "#xE9" names; 0 for anything else.
char32_t ReferencedCharacter(std::string_view entity) {
  if (!entity.starts_with('#')) return 0;
  const bool hex = entity.starts_with("#x");
  // Leading zeros go first, so they do not use up the digits allowed: "#x00000000E9" is still
  // 0xE9.
  const std::string_view digits = TrimmedFront(entity.substr(hex ? 2 : 1), "0");
  constexpr size_t kMostDigits = 7;
  // Seven digits cannot overflow 32 bits, even in hexadecimal, where the largest is 0xFFFFFFF.
  if (digits.size() > kMostDigits || !ConsistsOf(digits, hex ? IsHexDigit : IsDigit)) return 0;
  const char32_t character = hex ? ParseHexInt(digits) : ParseInt(digits);
  // Surrogates and values above 0x10FFFF are refused here, so "#xD800" gives 0.
  return IsScalarValue(character) ? character : 0;
}

/// Leaves `value` empty for an entity that it does not know.
Status DecodeEntity(std::string_view entity, uint32_t codePage, ByteBuffer& value) {
  constexpr std::pair<std::string_view, char> kPredefined[] = {
      {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'}};
  for (const auto& [name, character] : kPredefined) {
    if (entity == name) return value.AppendByte(character);
  }
  const char32_t character = ReferencedCharacter(entity);
  return character != 0 ? AppendInCodePage(value, character, codePage) : kOk;
}

}  // namespace

void XmlParser::Reset() {
  input = {};
  scan = {};
  document = {};
  // The old selection may hold a place in the discarded tree, so it starts anew once the tree is
  // empty.
  selection = XmlSelection(document.tree);
  errorText.Clear();
}

Status XmlParser::Fail(Status code, TextPieces text) {
  errorText.AssignAll(text).Ignore();
  // Storing the code is what makes the next Parse stop. SetErrorCode sets only the text, so a bad
  // XPath does not end parsing.
  return document.failure = code;
}

Status XmlParser::SetErrorCode(Status code) {
  if (code.Failed()) errorText.AssignString(XmlErrorText(code)).Ignore();
  return code;
}

Status XmlParser::Parse(std::string_view text) {
  TRY(document.failure);
  SecureByteBuffer converted;
  TRY(SetErrorCode(input.Convert(text, converted)));
  if (!KeepOriginalText) {
    document.original.Clear();
    // Moves the start past this input, so OriginalText refuses spans from the dropped part.
    // Positions count converted bytes: a two-byte UTF-8 "é" takes the six of "&#233;".
    document.originalStart = scan.position + converted.Length();
  } else {
    TRY(SetErrorCode(document.original.Append(converted)));
  }
  const Status status = Feed(converted.Text());
  if (document.failure.Ok()) document.failure = SetErrorCode(status);  // Unless Fail() had a better text.
  return status;
}

Status XmlParser::SetXPath(std::string_view path) {
  if (path.empty()) return kOk;
  return SetErrorCode(document.tree.IsEmpty() ? kXmlNoTree : selection.Follow(path, AllowLeadingDigit));
}

Status XmlParser::OriginalText(XmlSpan span, std::string_view& text) {
  text = {};
  if (!KeepOriginalText || span.start < document.originalStart) return SetErrorCode(kXmlNoOriginalText);
  // An element that is still open has an empty span and gives empty text. If the kept input starts
  // at 100, the span 120 to 130 is read from index 20 for 10 bytes.
  if (span.end > span.start)
    text = TextFrom(document.original.Text(), span.start - document.originalStart).substr(0, span.end - span.start);
  return kOk;
}

// Names.

Status XmlParser::TakeAttribute(Attribute attribute) {
  constexpr std::string_view kDeclaration = "xmlns";
  if (!Validating || !attribute.name.StartsWith(kDeclaration)) {
    return document.attributes.Count() < kStackLimit ? document.attributes.Append(std::move(attribute)) : kOutOfMemory;
  }
  Namespace* declared = document.namespaces.Count() < kStackLimit ? document.namespaces.AppendNew() : nullptr;
  // The declaring element is not on the stack yet, so `depth` counts the elements around it: 0 for
  // the root. CloseTag relies on this number.
  if (declared == nullptr) return kOutOfMemory;
  *declared = {.prefix = std::move(attribute.name), .uri = std::move(attribute.value), .depth = document.open.Count()};
  // "xmlns:a" leaves the prefix "a", and plain "xmlns" leaves an empty one, which stands for the
  // default namespace.
  declared->prefix.RemoveFront(kDeclaration.size() + (declared->prefix.StartsWith("xmlns:") ? 1 : 0));
  if (BuildDOM) TRY(document.tree.AddNamespace(declared->prefix.Text(), declared->uri.Text(), declared->storedUri));
  return Raise(&XmlEventHandler::StartPrefixMapping, declared->prefix.Text(), declared->uri.Text());
}

const XmlParser::Namespace* XmlParser::FindNamespace(std::string_view prefix) const {
  // Searches from the newest declaration back, so an inner one hides an outer one with the same
  // prefix.
  for (size_t i = document.namespaces.Count(); i-- > 0;) {
    if (document.namespaces[i].prefix.Equals(prefix)) return &document.namespaces[i];
  }
  return nullptr;
}

Status XmlParser::Resolve(std::string_view qualified, bool isAttribute, XmlName& name) {
  name = {.local = qualified, .qualified = qualified};
  if (!Validating) return kOk;
  const SplitText parts = SplitAtChar(qualified, ':');
  const std::string_view prefix = parts.found ? parts.before : "";
  const Namespace* space = FindNamespace(prefix);
  if (space != nullptr) name.uri = space->uri.Text();
  if (prefix.empty()) return kOk;
  // The prefix "xml" needs no declaration on an attribute.
  if (space != nullptr || (isAttribute && prefix == "xml")) {
    name.prefix = prefix;
    name.local = parts.after;
    return kOk;
  }

  const Status code = isAttribute ? kXmlUnknownAttributePrefix : kXmlUnknownElementPrefix;
  ByteBuffer text;
  TRY(text.AssignAll({TrimmedBack(XmlErrorText(code), "."), ": ", prefix}));
  if (!(isAttribute ? IgnoreBadAttributePrefixes : IgnoreBadElementPrefixes)) return Fail(code, {text});
  if (handler != nullptr) handler->Error(code, text.Text());
  // With the unknown prefix "a", "a:b" becomes "b" here, or stays "a:b" if unknown prefixes are
  // included. `prefix` stays empty in both cases.
  if (!IncludeUnknownPrefixes) name.local = parts.after;
  return kOk;
}

// Elements.

Status XmlParser::OpenTag(std::string_view qualified, bool isEmptyTag) {
  if (KeepsElements()) {
    OpenElement* element = document.open.Count() < kStackLimit ? document.open.AppendNew() : nullptr;
    if (element == nullptr) return kOutOfMemory;
    TRY(element->name.AssignString(qualified));
  }
  XmlName name;
  TRY(Resolve(qualified, false, name));
  scan.insideScript = !Validating && EqualsIgnoreCase(qualified, "SCRIPT");
  TRY(Raise(&XmlEventHandler::StartElement, name, isEmptyTag));
  if (BuildDOM) {
    // The tree stores a reference to the URI that TakeAttribute put in its pool, so the text is
    // not added again for each element.
    const Namespace* space = name.uri.empty() ? nullptr : FindNamespace(name.prefix);
    TRY(document.tree.OpenElement(name, space != nullptr ? space->storedUri : TextPool::Ref(), MarkupSpan()));
    for (const Attribute& attribute : document.attributes) {
      TRY(Resolve(attribute.name.Text(), true, name));
      TRY(document.tree.AddAttribute(name, attribute.value.Text()));
    }
  }
  document.attributes.Truncate(0);
  document.blankContent.Clear();
  document.afterStartTag = true;
  // An empty-element tag is closed on the spot, so its end event and the end of its namespaces
  // follow as for a pair of tags.
  return isEmptyTag ? CloseTag(qualified, true) : kOk;
}

Status XmlParser::CloseTag(std::string_view qualified, bool isEmptyTag) {
  XmlName name;
  // Must come before the namespaces are dropped below, since the element's own declarations may
  // define its prefix.
  TRY(Resolve(qualified, false, name));
  if (EqualsIgnoreCase(qualified, "SCRIPT")) scan.insideScript = false;
  // Null when nothing is open, because Count() - 1 then wraps to an index beyond the end.
  const OpenElement* element = document.open.Last();
  const bool balanced = element != nullptr && element->name.Equals(qualified);
  if (BuildDOM && balanced) {
    // White space alone becomes the element's text only if it is to be preserved and no other text
    // was added.
    const bool blank = PreserveWhitespace && element->text.IsEmpty();
    TRY(document.tree.CloseElement(blank ? document.blankContent.Text() : element->text.Text(), MarkupSpan(),
                                   isEmptyTag));
  }
  document.blankContent.Clear();
  document.afterStartTag = false;
  TRY(Raise(&XmlEventHandler::EndElement, name, isEmptyTag));
  // Without a stack there is nothing to compare, so end tags go unchecked. Otherwise a mismatch
  // fails, but only after the EndElement event.
  if (!KeepsElements()) return kOk;
  if (!balanced) return Fail(kXmlUnbalancedTag, {"Unbalanced element tag: ", qualified});

  const size_t depth = document.open.Count() - 1;
  document.open.Truncate(depth);
  // Ends the declarations of the closed element, newest first. When the root closes, `depth` is 0
  // and those recorded with 0 go. The event precedes the removal because it views the prefix.
  for (const Namespace* last; (last = document.namespaces.Last()) != nullptr && last->depth == depth;) {
    TRY(Raise(&XmlEventHandler::EndPrefixMapping, last->prefix.Text()));
    document.namespaces.Truncate(document.namespaces.Count() - 1);
  }
  return kOk;
}

// Text.

Status XmlParser::DeliverText(std::string_view text) {
  if (text.empty()) return kOk;
  TRY(Raise(&XmlEventHandler::Characters, text));
  return AddToElement(text);
}

Status XmlParser::AddToElement(std::string_view text) {
  if (!BuildDOM) return kOk;
  // The text goes to the innermost open element. Text outside the root can fail here only when a
  // tree is built.
  if (OpenElement* element = document.open.Last()) return element->text.AppendString(text);
  return AllowTextOutsideRoot ? kOk : kXmlTextOutsideRoot;
}

Status XmlParser::EvaluateEntity(std::string_view entity, bool terminated, ByteBuffer& value) {
  if (entity.empty() && !IsLenient()) return Fail(kXmlInvalidMarkup, {"Unescaped character & in the XML"});
  if (BuildDOM) TRY(DecodeEntity(entity, CodePage, value));
  // `value` must come in empty: what is still empty here was not decoded, and gets its source text
  // back, such as "&foo;". The event comes last, so that the handler can replace either result.
  if (value.IsEmpty()) TRY(value.AssignAll({'&', entity, terminated ? ";" : ""}));
  return DisableEvalEntityEvent ? kOk : Raise(&XmlEventHandler::EvalEntity, entity, value);
}

}  // namespace tamble
