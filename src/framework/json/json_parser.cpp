#include "framework/json/json_parser.h"

namespace tamble {
namespace {

constexpr int kEscapeLetter = -1;
constexpr size_t kLongestKeyword = 5;

bool IsNumberCharacter(char c) { return IsDigit(c) || Contains("+-.Ee", c); }

}  // namespace

Status JsonParser::Parse(std::string_view text) {
  for (const char c : text) {
    TRY(failure);
    failure = Step(c);
    ++position;
  }
  return failure;
}

Status JsonParser::Finish() {
  TRY(failure);
  if (closers.IsEmpty() && (state == &JsonParser::Number || state == &JsonParser::Keyword)) {
    TRY(failure = (this->*state)(' '));
    whitespace.Clear();
  }
  FlushWhitespace();
  const State reached = state == &JsonParser::LineComment ? afterComment : state;
  return reached == &JsonParser::AfterDocument && !insideParentheses ? kOk : kInvalidJson;
}

Status JsonParser::Step(char c) {
  if (IsBetweenTokens()) {
    if (Contains(kMarkupBlanks, c)) return whitespace.AppendByte(c);
    FlushWhitespace();
    if (c == '/') {
      afterComment = state;
      return Enter(&JsonParser::CommentStart);
    }
  }
  return (this->*state)(c);
}

/// Whether white space and comments may stand here.
bool JsonParser::IsBetweenTokens() const {
  static constexpr State kStates[] = {&JsonParser::Document,     &JsonParser::Name,         &JsonParser::Colon,
                                      &JsonParser::FirstElement, &JsonParser::NextElement,  &JsonParser::Value,
                                      &JsonParser::AfterValue,   &JsonParser::AfterDocument};
  return std::find(std::begin(kStates), std::end(kStates), state) != std::end(kStates);
}

void JsonParser::FlushWhitespace() {
  if (whitespace.IsEmpty()) return;
  listener->Whitespace(whitespace.Text());
  whitespace.Clear();
}

Status JsonParser::Enter(State next) {
  state = next;
  return kOk;
}

Status JsonParser::Reread(State next, char c) {
  state = next;
  return Step(c);
}

// The document and its containers.

Status JsonParser::Start(char c) {
  insideParentheses = c == '(';
  return insideParentheses ? Enter(&JsonParser::Document) : Reread(&JsonParser::Document, c);
}

Status JsonParser::Document(char c) {
  TRY(listener->OpenNode("", c == '{' || c == '['));
  return Reread(&JsonParser::Value, c);
}

Status JsonParser::AfterDocument(char c) {
  return c == ')' && std::exchange(insideParentheses, false) ? kOk : kInvalidJson;
}

Status JsonParser::OpenContainer(JsonType type) {
  const bool isObject = type == JsonType::kObject;
  if (closers.AppendByte(isObject ? '}' : ']').Failed()) return kJsonTooDeep;
  listener->BeginValue(type, position);
  return Enter(isObject ? &JsonParser::Name : &JsonParser::FirstElement);
}

Status JsonParser::CloseContainer(char bracket) {
  if (!closers.Text().ends_with(bracket)) return kInvalidJson;
  closers.DropLast();
  return EndValue(position + 1);
}

Status JsonParser::Name(char c) {
  token.Clear();
  return c == '"' ? Enter(&JsonParser::NameText) : CloseContainer(c);
}

Status JsonParser::NameText(char c) {
  if (!EndsString(c)) return token.AppendByte(c);
  TRY(listener->OpenNode(token.Text(), false));
  return Enter(&JsonParser::Colon);
}

Status JsonParser::Colon(char c) { return c == ':' ? Enter(&JsonParser::Value) : kInvalidJson; }

Status JsonParser::FirstElement(char c) { return c == ']' ? CloseContainer(c) : NextElement(c); }

Status JsonParser::NextElement(char c) {
  TRY(listener->OpenNode("", false));
  if (c != ']') return Reread(&JsonParser::Value, c);
  TRY(listener->CloseNode(0));  // Deliberate: a trailing comma leaves an element without a value.
  return CloseContainer(c);
}

Status JsonParser::AfterValue(char c) {
  if (c != ',') return CloseContainer(c);
  return Enter(closers.EndsWith("}") ? &JsonParser::Name : &JsonParser::NextElement);
}

// Values.

Status JsonParser::Value(char c) {
  if (c == '{') return OpenContainer(JsonType::kObject);
  if (c == '[') return OpenContainer(JsonType::kArray);
  if (Contains(",]}", c)) return kInvalidJson;        // A missing value: no keyword starts with what would end it.
  listener->BeginValue(JsonType::kString, position);  // Scalar() tells the real type.
  TRY(token.AssignAll({c}));
  return Enter(c == '"' ? &JsonParser::String : IsNumberCharacter(c) ? &JsonParser::Number : &JsonParser::Keyword);
}

/// Follows the escapes of a string; true at its closing quote.
bool JsonParser::EndsString(char c) {
  if (escaped != 0) {
    escaped = escaped != kEscapeLetter ? escaped - 1 : c == 'u' ? 4 : 0;
    return false;
  }
  if (c == '\\') escaped = kEscapeLetter;
  return c == '"';
}

Status JsonParser::String(char c) {
  TRY(token.AppendByte(c));
  return EndsString(c) ? EndScalar(JsonType::kString, position + 1) : kOk;
}

bool JsonParser::EndsBareWord(char c) const {
  return Contains(kMarkupBlanks, c) || (!closers.IsEmpty() && Contains(",/]}", c));
}

Status JsonParser::Number(char c) {
  if (IsNumberCharacter(c)) return token.AppendByte(c);
  if (!EndsBareWord(c)) return kInvalidJson;
  TRY(EndScalar(JsonType::kNumber, position));
  return Step(c);
}

Status JsonParser::Keyword(char c) {
  if (!EndsBareWord(c)) return token.Length() < kLongestKeyword ? token.AppendByte(c) : kInvalidJson;
  // Deliberate: case matters only when the keyword is the whole document.
  const auto is = [&](std::string_view word) {
    return closers.IsEmpty() ? token.Equals(word) : token.EqualsIgnoreCase(word);
  };
  if (!is("true") && !is("false") && !is("null")) return kInvalidJson;
  TRY(EndScalar(is("null") ? JsonType::kNull : JsonType::kBoolean, position));
  return Step(c);
}

Status JsonParser::EndScalar(JsonType type, size_t end) {
  TRY(listener->Scalar(type, token.Text()));
  return EndValue(end);
}

Status JsonParser::EndValue(size_t end) {
  TRY(listener->CloseNode(end));
  return Enter(closers.IsEmpty() ? &JsonParser::AfterDocument : &JsonParser::AfterValue);
}

// Comments.

Status JsonParser::CommentStart(char c) {
  if (c == '/') return Enter(&JsonParser::LineComment);
  return c == '*' ? Enter(&JsonParser::BlockComment) : kInvalidJson;
}

Status JsonParser::LineComment(char c) { return c == '\n' ? Enter(afterComment) : kOk; }

Status JsonParser::BlockComment(char c) {
  return std::exchange(afterAsterisk, c == '*') && c == '/' ? Enter(afterComment) : kOk;
}

}  // namespace tamble
