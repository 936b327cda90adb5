#include "framework/json/json_path.h"

#include <optional>

namespace tamble {
namespace {

constexpr size_t kNone = JsonNode::kNone;

/// Which of the children with a matching name a step means.
struct Choice {
  size_t skipped = 0;
  bool fromLast = false;
};

size_t FirstIndex(JsonPathForm form) { return form == JsonPathForm::kXPath ? 1 : 0; }

std::optional<size_t> ParseCount(std::string_view text) {
  constexpr size_t kMostDigits = 9;
  return ConsistsOf(text, IsDigit) && text.size() <= kMostDigits ? std::optional<size_t>(ParseInt(text)) : std::nullopt;
}

/// Reads what stands between brackets: "n", "last()" or "last()-k".
std::optional<Choice> ParseChoice(std::string_view text, JsonPathForm form) {
  constexpr std::string_view kBeforeLast = "last()-";
  if (text == "last()") return Choice{0, true};
  const bool fromLast = text.starts_with(kBeforeLast);
  const size_t first = fromLast ? 0 : FirstIndex(form);
  const std::optional<size_t> count = ParseCount(fromLast ? text.substr(kBeforeLast.size()) : text);
  return count >= first ? std::optional(Choice{*count - first, fromLast}) : std::nullopt;
}

bool Matches(std::string_view pattern, std::string_view name) {
  return pattern.empty() || pattern == "*" || EqualsIgnoreCase(pattern, name);
}

size_t FindChild(const JsonTree& tree, size_t parent, std::string_view name, std::optional<Choice> choice) {
  if (!choice) return kNone;
  const auto step = choice->fromLast ? &JsonNode::previous : &JsonNode::next;
  size_t child = choice->fromLast ? tree.nodes[parent].lastChild : tree.nodes[parent].firstChild;
  while (child != kNone && !(Matches(name, tree.NameOf(child)) && choice->skipped-- == 0))
    child = tree.nodes[child].*step;
  return child;
}

/// Splits "name[choice]". In the name, a backslash makes a bracket or a backslash plain.
std::optional<Choice> ParseXPathStep(std::string_view step, ByteBuffer& name) {
  for (; !step.empty() && step[0] != '['; step.remove_prefix(1)) {
    if (step[0] == '\\' && step.size() > 1 && Contains("[]\\", step[1])) step.remove_prefix(1);
    if (name.AppendByte(step[0]).Failed()) return std::nullopt;
  }
  if (step.empty()) return Choice();
  return step.ends_with(']') ? ParseChoice(step.substr(1, step.size() - 2), JsonPathForm::kXPath) : std::nullopt;
}

size_t FollowXPath(const JsonTree& tree, size_t node, std::string_view path) {
  if (path.starts_with('/') || node == kNone) {
    const SplitText first = SplitAtChar(path.substr(path.starts_with('/') ? 1 : 0), '/');
    ByteBuffer name;
    const std::optional<Choice> choice = ParseXPathStep(first.before, name);
    if (!choice || choice->skipped != 0 || choice->fromLast || !Matches(name.Text(), tree.NameOf(JsonTree::kRoot)))
      return kNone;
    node = JsonTree::kRoot;
    path = first.after;
  }
  while (!path.empty() && node != kNone) {
    const SplitText step = SplitAtChar(path, '/');
    path = step.after;
    if (step.before == "..") {
      node = tree.nodes[node].parent;
    } else if (step.before != ".") {
      ByteBuffer name;
      const std::optional<Choice> choice = ParseXPathStep(step.before, name);
      node = FindChild(tree, node, name.Text(), choice);
    }
  }
  return node;
}

/// Takes one step off the front of `path`: "['name']", "[choice]" or a bare name.
size_t FollowJsonPathStep(const JsonTree& tree, size_t node, std::string_view& path) {
  if (path.starts_with('[')) {
    const bool quoted = path.starts_with("['");
    const size_t mark = quoted ? 2 : 1;
    const size_t close = path.find(quoted ? "']" : "]", mark);
    if (close == kNotFound) return kNone;
    const std::string_view inside = path.substr(mark, close - mark);
    path.remove_prefix(close + mark);
    return quoted ? FindChild(tree, node, inside, Choice())
                  : FindChild(tree, node, "", ParseChoice(inside, JsonPathForm::kJsonPath));
  }
  const bool quoted = path.starts_with('\'') && path.find('\'', 1) != kNotFound;
  const std::string_view name = path.substr(0, quoted ? path.find('\'', 1) + 1 : path.find_first_of(".["));
  path.remove_prefix(name.size());
  if (name == "$") return JsonTree::kRoot;
  if (name == "@") return node;
  if (name.empty()) return kNone;  // "..": there is no recursive descent.
  return FindChild(tree, node, quoted ? name.substr(1, name.size() - 2) : name, Choice());
}

size_t FollowJsonPath(const JsonTree& tree, size_t node, std::string_view path) {
  if (node == kNone) node = JsonTree::kRoot;
  while (!path.empty() && node != kNone) {
    node = FollowJsonPathStep(tree, node, path);
    if (path.starts_with('.')) path.remove_prefix(1);
  }
  return node;
}

Status AppendStep(const JsonTree& tree, size_t node, JsonPathForm form, ByteBufferBase& out) {
  const std::string_view name = tree.NameOf(node);
  if (form == JsonPathForm::kXPath) {
    TRY(out.AppendAll({'/', name}));
  } else if (node == JsonTree::kRoot) {
    return out.AppendByte('$');
  } else if (!name.empty()) {
    TRY(out.AppendAll({"['", name, "']"}));
  }
  return name.empty() ? AppendIndexText(tree.nodes[node], form, out) : kOk;
}

}  // namespace

JsonPathForm FormOfJsonPath(std::string_view path) {
  if (path.starts_with('/')) return JsonPathForm::kXPath;
  if (path.starts_with('$') || (Contains(path, "['") && Contains(path, "']"))) return JsonPathForm::kJsonPath;
  for (size_t i = 1; i + 1 < path.size(); ++i) {
    if (path[i] == '.' && !Contains("./", path[i + 1])) return JsonPathForm::kJsonPath;
  }
  return JsonPathForm::kXPath;
}

size_t FindJsonNode(const JsonTree& tree, size_t selected, std::string_view path) {
  if (tree.nodes.IsEmpty()) return kNone;
  return FormOfJsonPath(path) == JsonPathForm::kXPath ? FollowXPath(tree, selected, path)
                                                      : FollowJsonPath(tree, selected, path);
}

Status AppendIndexText(const JsonNode& node, JsonPathForm form, ByteBufferBase& out) {
  return out.AppendAll({'[', node.ordinal + FirstIndex(form), ']'});
}

Status WriteCanonicalPath(const JsonTree& tree, size_t node, JsonPathForm form, ByteBufferBase& out) {
  Vector<size_t> ancestry;
  for (; node != kNone; node = tree.nodes[node].parent) TRY(ancestry.Append(node));
  out.Clear();
  for (size_t i = ancestry.Count(); i-- > 0;) TRY(AppendStep(tree, ancestry[i], form, out));
  return kOk;
}

}  // namespace tamble
