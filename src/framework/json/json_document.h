#pragma once

#include <optional>

#include "framework/component.h"
#include "framework/json/json_parser.h"
#include "framework/json/json_status.h"
#include "framework/packed_string_list.h"

namespace tamble {

/// The options of JsonDocument, with the values that a reset gives them. Set them before parsing.
struct JsonOptions {
  static constexpr uint32_t kStripQuotes = 1;
  static constexpr uint32_t kDecodeEscapes = 2;

  bool BuildDOM = false;
  /// With BuildDOM, the input is kept for RawContainerText.
  bool KeepInput = true;
  /// A sum of the two flags above. Names never carry their quotes.
  uint32_t ValueCleanup = 0;
  /// The value of an object or an array is its text in the input.
  bool RawContainerText = false;
  /// XPath() spells out the way from the root, in place of the path as it was given.
  bool CanonicalPath = true;
};

/// Parses one JSON document, which may arrive in pieces, into events and, if asked, a tree in which one node at a time
/// is selected by a path (see json_path.h). The texts that it hands out last until its next change.
class JsonDocument : public Component, public JsonOptions, private JsonParser::Listener {
 public:
  void Reset();

  Status Parse(std::string_view text);
  /// Ends a top-level number or keyword, and fails unless the document is complete.
  Status Finish();

  /// Moves the selection when it succeeds.
  bool HasXPath(std::string_view path);
  Status SetXPath(std::string_view path);
  std::string_view XPath() const { return content.path.Text(); }

  /// "[n]" for a node without a name.
  std::string_view SelectedNodeName() const;
  std::string_view SelectedNodeValue() const;
  size_t SelectedChildCount() const;
  /// Without a selection, the type of the node being built or, without a tree, of the last value read.
  Status SelectedNodeType(JsonType& type);

 protected:
  // Events. Each value lies between a start and an end; the top-level container is called "json".
  virtual void OnStartDocument() {}
  virtual void OnStartElement(std::string_view /*name*/) {}
  virtual void OnValue(std::string_view /*text*/) {}
  virtual void OnEndElement(std::string_view /*name*/) {}
  virtual void OnWhitespace(std::string_view /*text*/) {}
  virtual void OnEndDocument() {}

 private:
  Status OpenNode(std::string_view name, bool isContainerRoot) final;
  void BeginValue(JsonType type, size_t position) final;
  Status Scalar(JsonType type, std::string_view text) final;
  Status CloseNode(size_t position) final;
  void Whitespace(std::string_view text) final { OnWhitespace(text); }

  Status Clean(std::string_view text, SecureByteBuffer& out) const;
  Status Report(Status status);
  Status Select(std::string_view path);

  struct Content {
    SecureByteBuffer input;
    PackedStringList openNames;
    std::optional<JsonType> lastType;
    JsonTree tree;
    size_t building = JsonNode::kNone;
    size_t selected = JsonNode::kNone;
    ByteBuffer path;
    ByteBuffer20 indexText;
  };

  JsonParser parser{*this};
  Content content;
};

}  // namespace tamble
