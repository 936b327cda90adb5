#pragma once

// The two ways to name a node: "/json/keys/[1]/kty", which counts from 1, and "$.keys[0].kty", which counts from 0.
// Names ignore case, and "*" or no name matches any child.

#include "framework/json/json_tree.h"

namespace tamble {

enum class JsonPathForm { kXPath, kJsonPath };

JsonPathForm FormOfJsonPath(std::string_view path);

/// The node that `path` leads to, or JsonNode::kNone. A relative path starts at `selected` unless that is kNone.
size_t FindJsonNode(const JsonTree& tree, size_t selected, std::string_view path);

/// Appends "[n]" for a node's place among its siblings.
Status AppendIndexText(const JsonNode& node, JsonPathForm form, ByteBufferBase& out);
/// Replaces `out` by the path from the root to a node.
Status WriteCanonicalPath(const JsonTree& tree, size_t node, JsonPathForm form, ByteBufferBase& out);

}  // namespace tamble
