#include "framework/xml/xml_selection.h"

#include "framework/tokenizer.h"
#include "framework/xml/xml_name.h"

namespace tamble {
namespace {

/// "name[predicate]", where either part may be missing.
struct Step {
  std::string_view name;
  std::optional<std::string_view> predicate;
};

Status ParseStep(std::string_view text, bool allowLeadingDigit, Step& step) {
  const SplitText parts = SplitAtChar(text, '[');
  step.name = parts.before;
  if (!step.name.empty() &&
      !(IsXmlNameStart(step.name[0], allowLeadingDigit) && ConsistsOf(step.name, IsXmlNameCharacter)))
    return kXmlInvalidPath;
  if (!parts.found) return kOk;
  if (!parts.after.ends_with(']')) return kXmlInvalidPath;
  step.predicate = parts.after.substr(0, parts.after.size() - 1);
  return kOk;
}

Status ParseNumber(std::string_view text, int64_t& number) {
  constexpr size_t kMostDigits = 18;
  number = ParseInt64(text);
  return ConsistsOf(text, IsDigit) && text.size() <= kMostDigits ? kOk : kXmlInvalidPath;
}

std::string_view Unquoted(std::string_view text) {
  const bool quoted = text.size() >= 2 && Contains("\"'", text.front()) && text.back() == text.front();
  return quoted ? text.substr(1, text.size() - 2) : text;
}

}  // namespace

Status XmlSelection::Follow(std::string_view path, bool allowLeadingDigit) {
  if (path.starts_with('*')) {
    int64_t offset = 0;
    TRY(ParseNumber(path.substr(1), offset));
    return cursor.SelectNode(static_cast<size_t>(std::min<int64_t>(offset, kMaxSize)));
  }
  Tokenizer steps(path, "/");
  steps.honourQuotes = true;
  if (path.starts_with('/')) {
    TRY(cursor.SelectNode(0));
    TRY(pathText.AssignString("/"));
    if (const auto first = steps.Next()) TRY(FollowRootStep(*first, allowLeadingDigit));
  }
  while (const auto step = steps.Next()) TRY(FollowStep(*step, allowLeadingDigit));
  return kOk;
}

Status XmlSelection::FollowRootStep(std::string_view text, bool allowLeadingDigit) {
  TRY(pathText.AppendString(cursor.ElementName()));
  if (EqualsIgnoreCase(text, "[last()]")) return kOk;
  if (EqualsIgnoreCase(text, "[lastUnclosed()]")) {
    cursor.SelectLastUnclosed();
    return kOk;
  }
  Step step;
  TRY(ParseStep(text, allowLeadingDigit, step));
  if (step.predicate && step.predicate != "1") return kXmlInvalidPath;
  return step.name.empty() || cursor.HasName(step.name) ? kOk : kXmlWrongTopElement;
}

Status XmlSelection::FollowStep(std::string_view text, bool allowLeadingDigit) {
  if (text == "..") {
    TRY(cursor.SelectParent());
    pathText.Truncate(pathText.FindLast("/"));
    return kOk;
  }
  Step step;
  TRY(ParseStep(text, allowLeadingDigit, step));
  return step.name.empty() ? FollowPosition(step.predicate.value_or("")) : FollowName(step.name, step.predicate);
}

Status XmlSelection::FollowPosition(std::string_view position) {
  const SplitText parts = SplitAtChar(position, '-');
  int64_t number = 0;
  if (parts.before == "last()" || parts.before == "Last()" || parts.before == "LAST()") {
    if (parts.found) TRY(ParseNumber(parts.after, number));
    number = cursor.ChildCount() - number;
  } else {
    TRY(ParseNumber(position, number));
  }
  TRY(cursor.SelectChild(number));
  return pathText.AppendAll({"/[", number, ']'});
}

Status XmlSelection::FollowName(std::string_view name, std::optional<std::string_view> predicate) {
  int64_t number = 1;
  XmlCursor::AttributeTest test;
  if (predicate && predicate->starts_with('@')) {
    const SplitText parts = SplitAtChar(predicate->substr(1), '=');
    if (parts.before.empty()) return kXmlInvalidPath;
    test = {parts.before, parts.found ? std::optional(Unquoted(parts.after)) : std::nullopt};
  } else if (predicate) {
    TRY(ParseNumber(*predicate, number));
  }
  TRY(cursor.FindChild(name, number, test));
  TRY(pathText.AppendAll({'/', cursor.ElementName()}));
  return number > 1 ? pathText.AppendAll({'[', number, ']'}) : kOk;
}

}  // namespace tamble
