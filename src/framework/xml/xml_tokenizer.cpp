// The states of XmlParser. Each takes one character; Reread() hands it on to another state.

#include "framework/xml/xml_name.h"
#include "framework/xml/xml_parser.h"

namespace tamble {
namespace {

bool IsBlank(char c) { return Contains(kMarkupBlanks, c); }
bool IsQuote(char c) { return c == '"' || c == '\''; }

bool IsShiftJisLeadByte(char c) {
  const auto byte = static_cast<uint8_t>(c);
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xEF);
}

std::string_view WithoutLast(const ByteBuffer& text, size_t count) {
  return text.Text().substr(0, text.Length() - count);
}

}  // namespace

Status XmlParser::Feed(std::string_view text) {
  for (const char c : text) {
    TRY((this->*scan.state)(c));
    scan.previous = c;
    ++scan.position;
  }
  return kOk;
}

Status XmlParser::Finish() {
  TRY(document.failure);
  if (input.IsInsideCharacter() || (scan.state != &XmlParser::InText && scan.state != &XmlParser::AfterTag))
    return SetErrorCode(kXmlEndsInMarkup);
  return SetErrorCode(document.open.IsEmpty() ? EndTextRun() : kXmlUnclosedElements);
}

bool XmlParser::IsNameStart(char c) const { return IsXmlNameStart(c, AllowLeadingDigit); }

Status XmlParser::Enter(State next) {
  scan.state = next;
  return kOk;
}

Status XmlParser::Reread(State next, char c) {
  scan.state = next;
  return (this->*next)(c);
}

// Text. It is delivered at each line end, entity and piece of markup.

Status XmlParser::AddText(std::string_view text) {
  TRY(scan.text.AppendString(text));
  if (!IsBlank(text.back())) scan.solidLength = scan.text.Length();
  return kOk;
}

Status XmlParser::DeliverPending(size_t length) {
  if (length == 0) return kOk;
  TRY(DeliverText(scan.text.Text().substr(0, length)));
  scan.text.RemoveFront(length);
  scan.solidLength = 0;
  return kOk;
}

Status XmlParser::EndTextRun() {
  const bool preserved = PreserveWhitespace && scan.state != &XmlParser::AfterTag;
  TRY(DeliverPending(preserved ? scan.text.Length() : scan.solidLength));
  if (!scan.text.IsEmpty()) TRY(Raise(&XmlEventHandler::IgnorableWhitespace, scan.text.Text()));
  scan.text.Clear();
  return kOk;
}

Status XmlParser::InText(char c) {
  if (c == '<') {
    scan.markupStart = scan.position;
    return Enter(&XmlParser::AfterLessThan);
  }
  if (c == '&') {
    TRY(DeliverPending(scan.text.Length()));
    return BeginEntity();
  }
  TRY(AddText({&c, 1}));
  if (c == '\n') return DeliverPending(scan.solidLength);
  return DoubleByteText && IsShiftJisLeadByte(c) ? Enter(&XmlParser::InTrailByte) : kOk;
}

Status XmlParser::InTrailByte(char c) {
  TRY(AddText({&c, 1}));
  return Enter(&XmlParser::InText);
}

Status XmlParser::AfterTag(char c) {
  if (IsBlank(c)) return AddText({&c, 1});
  if (c == '<' && std::exchange(document.afterStartTag, false)) TRY(document.blankContent.Assign(scan.text));
  if (c == '<' || !PreserveWhitespace) TRY(EndTextRun());
  return Reread(&XmlParser::InText, c);
}

Status XmlParser::AfterLessThan(char c) {
  if (c == '/') return Enter(&XmlParser::BeforeEndTagName);
  if (c == '?') return BeginMarkup(&XmlParser::InInstruction);
  if (c == '!') return BeginMarkup(&XmlParser::InDeclaration);
  if (IsNameStart(c) && !scan.insideScript) {
    TRY(BeginMarkup(&XmlParser::InElementName));
    return InElementName(c);
  }
  if (ValidateLessThanSign && !IsLenient()) return Fail(kXmlInvalidMarkup, {"Unescaped character < in the XML"});
  TRY(AddText("<"));
  return Reread(&XmlParser::InText, c);
}

Status XmlParser::BeginMarkup(State next) {
  TRY(EndTextRun());
  scan.token.Clear();
  return Enter(next);
}

// Start tags.

Status XmlParser::InElementName(char c) {
  return IsXmlNameCharacter(c) ? scan.token.AppendByte(c) : Reread(&XmlParser::InStartTag, c);
}

Status XmlParser::InStartTag(char c) {
  if (IsBlank(c) || c == '/') return kOk;
  if (c == '>') {
    TRY(OpenTag(scan.token.Text(), scan.previous == '/'));
    return Enter(&XmlParser::AfterTag);
  }
  if (!IsNameStart(c) && !IsLenient()) return RefuseAttributeName(c);
  TRY(scan.attribute.name.AppendByte(c));
  return Enter(&XmlParser::InAttributeName);
}

Status XmlParser::RefuseAttributeName(char c) {
  return Fail(kXmlInvalidMarkup, {"Invalid character ", c, " used as the Attribute Name"});
}

Status XmlParser::InAttributeName(char c) {
  if (IsBlank(c) || Contains("=/>", c)) return Reread(&XmlParser::AfterAttributeName, c);
  return IsXmlNameCharacter(c) || IsLenient() ? scan.attribute.name.AppendByte(c) : RefuseAttributeName(c);
}

Status XmlParser::AfterAttributeName(char c) {
  if (IsBlank(c)) return kOk;
  return c == '=' ? Enter(&XmlParser::BeforeValue) : EndAttribute(c);
}

Status XmlParser::BeforeValue(char c) {
  if (IsBlank(c)) return kOk;
  if (c == '>' && Validating) return kXmlInvalidMarkup;
  if (!IsQuote(c)) return Reread(&XmlParser::InUnquotedValue, c);
  scan.quote = c;
  return Enter(&XmlParser::InQuotedValue);
}

Status XmlParser::InQuotedValue(char c) {
  if (c == '&') return BeginEntity();
  if (c != scan.quote) return scan.attribute.value.AppendByte(c);
  scan.quote = 0;
  return EndAttribute(' ');
}

Status XmlParser::InUnquotedValue(char c) {
  if (c == '&') return BeginEntity();
  if (!IsBlank(c) && c != '>') return scan.attribute.value.AppendByte(c);
  if (c == '>' && scan.previous == '/') scan.attribute.value.DropLast();
  return EndAttribute(c);
}

/// The start tag goes on with `c`.
Status XmlParser::EndAttribute(char c) {
  TRY(TakeAttribute(std::exchange(scan.attribute, {})));
  return Reread(&XmlParser::InStartTag, c);
}

// End tags.

Status XmlParser::BeforeEndTagName(char c) {
  if (!IsNameStart(c)) {
    TRY(AddText("</"));
    return Reread(&XmlParser::InText, c);
  }
  TRY(BeginMarkup(&XmlParser::InEndTagName));
  return InEndTagName(c);
}

Status XmlParser::InEndTagName(char c) {
  return IsBlank(c) || c == '>' ? Reread(&XmlParser::AfterEndTagName, c) : scan.token.AppendByte(c);
}

Status XmlParser::AfterEndTagName(char c) {
  if (c != '>') return IsBlank(c) || !Validating ? kOk : kXmlInvalidMarkup;
  TRY(CloseTag(scan.token.Text(), false));
  return Enter(&XmlParser::AfterTag);
}

// Entity references.

Status XmlParser::BeginEntity() {
  scan.afterEntity = scan.state;
  scan.entity.Clear();
  return Enter(&XmlParser::InEntity);
}

Status XmlParser::InEntity(char c) {
  if (IsXmlNameCharacter(c) || c == '#') return scan.entity.AppendByte(c);
  ByteBuffer value;
  TRY(EvaluateEntity(scan.entity.Text(), c == ';', value));
  TRY(scan.afterEntity == &XmlParser::InText ? DeliverText(value.Text()) : scan.attribute.value.Append(value));
  return c == ';' ? Enter(scan.afterEntity) : Reread(scan.afterEntity, c);
}

// Instructions, declarations, comments and sections.

/// Inside an element they interrupt its text, whose white space is not theirs to drop.
Status XmlParser::EndOtherMarkup() {
  return Enter(document.open.IsEmpty() ? &XmlParser::AfterTag : &XmlParser::InText);
}

Status XmlParser::InInstruction(char c) {
  const bool marked = scan.token.EndsWith("?");
  if (c != '>' || (Validating && !marked)) return scan.token.AppendByte(c);
  const std::string_view text = WithoutLast(scan.token, marked ? 1 : 0);
  TRY(Raise(&XmlEventHandler::PI, text));
  input.ReadDeclaration(text);
  return EndOtherMarkup();
}

Status XmlParser::InDeclaration(char c) {
  if (c == '-' && scan.token.Equals("-")) return BeginMarkup(&XmlParser::InComment);
  if (c == '[' && scan.token.IsEmpty() && !HTMLComments) return BeginMarkup(&XmlParser::InSectionKeyword);
  if (scan.quote != 0) {
    if (c == scan.quote) scan.quote = 0;
  } else if (IsQuote(c)) {
    scan.quote = c;
  } else if (c == '[') {
    ++scan.openBrackets;
  } else if (c == ']' && scan.openBrackets != 0) {
    --scan.openBrackets;
  } else if (c == '>' && scan.openBrackets == 0) {
    if (!scan.token.IsEmpty()) TRY(Raise(&XmlEventHandler::Meta, scan.token.Text()));
    return EndOtherMarkup();
  }
  return scan.token.AppendByte(c);
}

Status XmlParser::InComment(char c) {
  if (!scan.token.EndsWith("--") || (c != '>' && HTMLComments)) return scan.token.AppendByte(c);
  if (c != '>') return kXmlInvalidMarkup;
  TRY(Raise(&XmlEventHandler::Comment, WithoutLast(scan.token, 2)));
  return EndOtherMarkup();
}

Status XmlParser::InSectionKeyword(char c) {
  if (c != '[') return scan.token.AppendByte(c);
  TRY(scan.sectionKeyword.AssignString(Trimmed(scan.token.Text(), kMarkupBlanks)));
  return BeginMarkup(&XmlParser::InSection);
}

Status XmlParser::InSection(char c) {
  if (c != '>' || !scan.token.EndsWith("]]")) return scan.token.AppendByte(c);
  const std::string_view text = WithoutLast(scan.token, 2);
  TRY(Raise(&XmlEventHandler::SpecialSection, scan.sectionKeyword.Text(), text));
  if (scan.sectionKeyword.Equals("CDATA")) TRY(AddToElement(text));
  return EndOtherMarkup();
}

}  // namespace tamble
