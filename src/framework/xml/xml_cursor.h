#pragma once

#include <optional>

#include "framework/xml/xml_tree.h"

namespace tamble {

/// A place in an XmlTree, at first its root. It is a small value: copy it to remember a place.
/// A move that fails leaves it where it was, and on an empty tree every text is empty.
class XmlCursor {
 public:
  explicit XmlCursor(const XmlTree& tree) : tree(&tree) {}

  /// With its prefix, if that has a namespace.
  std::string_view ElementName() const { return tree->texts[Element().qualified]; }
  std::string_view ElementLocalName() const { return TextFrom(ElementName(), Element().localStart); }
  std::string_view ElementPrefix() const {
    return ElementName().substr(0, std::max<size_t>(Element().localStart, 1) - 1);
  }
  std::string_view ElementNamespace() const { return tree->texts[Element().uri]; }
  /// The element's own text, without that of its children.
  std::string_view ElementText() const { return tree->texts[Element().text]; }
  /// Whether `name` is the local name, the qualified name, or the namespace directly followed by the local name.
  bool HasName(std::string_view name) const;

  /// Of the children that are closed. Deliberately -1 for an empty-element tag.
  int32_t ChildCount() const { return Element().childCount; }
  size_t ChildElementCount() const { return std::max(ChildCount(), 0); }

  size_t AttributeCount() const { return Element().attributeCount; }
  /// The local name. Both are empty at or beyond the count.
  std::string_view AttributeName(size_t index) const;
  std::string_view AttributeValue(size_t index) const;

  /// Where the element lies in the input, with its tags and without. Empty while it is open.
  XmlSpan SubTree() const { return {Element().startTag.start, Element().endTag.end}; }
  XmlSpan Contents() const { return {Element().startTag.end, Element().endTag.start}; }

  /// An attribute that a child must have, by local or qualified name, and optionally its value.
  struct AttributeTest {
    std::string_view name;
    std::optional<std::string_view> value;
  };

  Status SelectParent();
  /// Counts from 1.
  Status SelectChild(int64_t number);
  Status FirstChild() { return SelectChild(1); }
  Status NextSibling();
  /// The child that is the `number`th to have that name and pass the test.
  Status FindChild(std::string_view name, int64_t number = 1, const AttributeTest& test = {});
  /// Follows "a/b/c" down, taking the first child of each name.
  Status SelectPath(std::string_view path);
  /// The element that the path "*offset" names; 0 is the root. An offset beyond the tree changes nothing.
  Status SelectNode(size_t offset);
  /// The innermost element that is still open, or the root.
  void SelectLastUnclosed() { index = tree->open != XmlTree::kNone ? tree->open : 0; }

 private:
  const XmlTree::Element& Element() const;
  const XmlTree::Attribute& AttributeAt(size_t attribute) const;
  bool Passes(const AttributeTest& test) const;

  const XmlTree* tree;
  size_t index = 0;
};

}  // namespace tamble
