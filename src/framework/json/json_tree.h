#pragma once

#include "framework/text_pool.h"
#include "framework/vector.h"

namespace tamble {

enum class JsonType : int32_t { kObject, kArray, kString, kNumber, kBoolean, kNull };

/// The top-level value, a member of an object or an element of an array. Links are indexes into the tree's nodes.
struct JsonNode {
  static constexpr size_t kNone = kNotFound;

  JsonType type = JsonType::kObject;
  TextPool::Ref name;
  TextPool::Ref value;
  size_t parent = kNone;
  size_t previous = kNone;
  size_t next = kNone;
  size_t firstChild = kNone;
  size_t lastChild = kNone;
  size_t childCount = 0;
  /// Among its siblings, from 0.
  size_t ordinal = 0;
  /// Where the value lies in the input. The end is 0 until it is known.
  size_t valueStart = 0;
  size_t valueEnd = 0;
};

/// The nodes of a document in one array, the root first, so that no depth of nesting needs recursion.
struct JsonTree {
  static constexpr size_t kRoot = 0;

  /// Appends a node as the last child of `parent`, or as the root.
  Status AddNode(size_t parent, std::string_view name) {
    JsonNode node = {.parent = parent};
    TRY(texts.Add(name, node.name));
    TRY(nodes.Append(node));
    if (parent == JsonNode::kNone) return kOk;
    const size_t added = nodes.Count() - 1;
    JsonNode& container = nodes[parent];
    nodes[added].ordinal = container.childCount++;
    nodes[added].previous = container.lastChild;
    (container.lastChild == JsonNode::kNone ? container.firstChild : nodes[container.lastChild].next) = added;
    container.lastChild = added;
    return kOk;
  }

  std::string_view NameOf(size_t node) const { return texts[nodes[node].name]; }

  Vector<JsonNode> nodes;
  TextPool texts;
};

}  // namespace tamble
