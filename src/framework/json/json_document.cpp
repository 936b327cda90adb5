#include "framework/json/json_document.h"

#include "framework/json/json_path.h"
#include "framework/unicode.h"

namespace tamble {
namespace {

constexpr size_t kUnitEscapeLength = 6;

/// The UTF-16 unit of a "\uXXXX" at the start of `text`.
std::optional<char32_t> EscapedUnit(std::string_view text) {
  if (!text.starts_with("\\u") || text.size() < kUnitEscapeLength || !ConsistsOf(text.substr(2, 4), IsHexDigit))
    return std::nullopt;
  return ParseHex32(text.substr(2, 4));
}

/// Takes the escape at the start of `text`. One that means no character stays as it is written.
Status DecodeEscape(std::string_view& text, uint32_t codePage, ByteBuffer& out) {
  constexpr std::string_view kLetters = "nrtfb\"\\/";
  constexpr std::string_view kMeanings = "\n\r\t\f\b\"\\/";
  if (const std::optional<char32_t> unit = EscapedUnit(text)) {
    const char32_t low = EscapedUnit(text.substr(kUnitEscapeLength)).value_or(0);
    const bool paired = IsHighSurrogate(*unit) && IsLowSurrogate(low);
    if (paired || IsScalarValue(*unit)) {
      text.remove_prefix(paired ? 2 * kUnitEscapeLength : kUnitEscapeLength);
      return AppendInCodePage(out, paired ? CombineSurrogates(*unit, low) : *unit, codePage);
    }
  }
  const std::string_view pair = text.substr(0, 2);
  text.remove_prefix(pair.size());
  const size_t known = kLetters.find(pair.back());
  return out.AppendString(known != kNotFound ? kMeanings.substr(known, 1) : pair);
}

bool StaysInPlace(std::string_view path) { return path.empty() || path == "@" || path == "."; }

}  // namespace

void JsonDocument::Reset() {
  static_cast<JsonOptions&>(*this) = {};
  parser = JsonParser(*this);
  content = {};
}

Status JsonDocument::Parse(std::string_view text) {
  if (BuildDOM && KeepInput) TRY(Report(content.input.AppendString(text)));
  const Status status = parser.Parse(text);
  if (status != kInvalidJson || !parser.IsPastDocument()) return Report(status);
  return SetError(status, "Unexpected content found after end of JSON document.");
}

Status JsonDocument::Finish() {
  // A failure that Parse() has reported keeps the text that it was given there.
  if (parser.Failure().Failed()) return parser.Failure();
  return Report(parser.Finish());
}

Status JsonDocument::Report(Status status) {
  if (status.Ok()) return status;
  if (status == kInvalidJson) return SetError(status, "Invalid JSON markup.");
  return SetError(status, status == kCharsetConversionFailed ? "Character set conversion failed." : "Out of memory.");
}

// Building.

Status JsonDocument::Clean(std::string_view text, SecureByteBuffer& out) const {
  if ((ValueCleanup & kDecodeEscapes) == 0) return out.AssignString(text);
  while (!text.empty()) {
    const std::string_view plain = text.substr(0, text.find('\\'));
    TRY(out.AppendString(plain));
    text.remove_prefix(plain.size());
    if (!text.empty()) TRY(DecodeEscape(text, GetCodePage(), out));
  }
  return kOk;
}

Status JsonDocument::OpenNode(std::string_view name, bool isContainerRoot) {
  if (content.openNames.IsEmpty()) OnStartDocument();
  SecureByteBuffer cleaned;
  TRY(Clean(isContainerRoot ? "json" : name, cleaned));
  TRY(content.openNames.AppendBytes(cleaned));
  if (BuildDOM) {
    TRY(content.tree.AddNode(content.building, cleaned.Text()));
    content.building = content.tree.nodes.Count() - 1;
  }
  OnStartElement(cleaned.Text());
  return kOk;
}

void JsonDocument::BeginValue(JsonType type, size_t position) {
  content.lastType = type;
  if (JsonNode* node = content.tree.nodes.At(content.building)) {
    node->type = type;
    node->valueStart = position;
  }
}

Status JsonDocument::Scalar(JsonType type, std::string_view text) {
  if (type == JsonType::kString && (ValueCleanup & kStripQuotes) != 0) text = text.substr(1, text.size() - 2);
  SecureByteBuffer cleaned;
  TRY(Clean(text, cleaned));
  content.lastType = type;
  if (JsonNode* node = content.tree.nodes.At(content.building)) {
    node->type = type;
    TRY(content.tree.texts.Add(cleaned.Text(), node->value));
  }
  OnValue(cleaned.Text());
  return kOk;
}

Status JsonDocument::CloseNode(size_t position) {
  JsonNode* node = content.tree.nodes.At(content.building);
  if (node != nullptr) node->valueEnd = position;
  const size_t depth = content.openNames.Count() - 1;
  OnEndElement(content.openNames.At(depth));
  if (node != nullptr) content.building = node->parent;
  if (depth == 0) OnEndDocument();
  return content.openNames.Resize(depth);
}

// Selecting.

Status JsonDocument::Select(std::string_view path) {
  const size_t node = FindJsonNode(content.tree, content.selected, path);
  if (node == JsonNode::kNone) return kInvalidJsonPath;
  const JsonPathForm form = FormOfJsonPath(path);
  TRY(CanonicalPath ? WriteCanonicalPath(content.tree, node, form, content.path) : content.path.AssignString(path));
  content.selected = node;
  content.indexText.Clear();
  return AppendIndexText(content.tree.nodes[node], form, content.indexText);
}

bool JsonDocument::HasXPath(std::string_view path) { return !StaysInPlace(path) && Select(path).Ok(); }

Status JsonDocument::SetXPath(std::string_view path) {
  if (StaysInPlace(path)) return kOk;
  if (content.tree.nodes.IsEmpty())
    return SetError(kNoJsonTree, "DOM tree unavailable (set BuildDOM to TRUE and reparse).");
  const Status status = Select(path);
  return status == kInvalidJsonPath ? SetError(status, "Invalid XPath.") : Report(status);
}

std::string_view JsonDocument::SelectedNodeName() const {
  if (content.selected == JsonNode::kNone) return "";
  const std::string_view name = content.tree.NameOf(content.selected);
  return name.empty() ? content.indexText.Text() : name;
}

std::string_view JsonDocument::SelectedNodeValue() const {
  const JsonNode* node = content.tree.nodes.At(content.selected);
  if (node == nullptr) return "";
  const bool isContainer = node->type == JsonType::kObject || node->type == JsonType::kArray;
  if (!isContainer || !RawContainerText) return content.tree.texts[node->value];
  return TextFrom(content.input.Text().substr(0, node->valueEnd), node->valueStart);
}

size_t JsonDocument::SelectedChildCount() const {
  const JsonNode* node = content.tree.nodes.At(content.selected);
  return node != nullptr ? node->childCount : 0;
}

Status JsonDocument::SelectedNodeType(JsonType& type) {
  const JsonNode* node =
      content.tree.nodes.At(content.selected != JsonNode::kNone ? content.selected : content.building);
  if (node == nullptr && (BuildDOM || !content.lastType)) return SetError(kNoJsonValue, "Invalid JSONPath.");
  type = node != nullptr ? node->type : *content.lastType;
  return kOk;
}

}  // namespace tamble
