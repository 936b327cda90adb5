/*
 * Navigates an XmlTree by index and reads names and attributes from its flat arrays. Elements
 * stand there in document order, so a first child directly follows its parent, while parents and
 * later siblings are reached through stored indexes. FindChild and SelectPath search with a copy
 * of the cursor and assign it back on success, so a search that stops halfway moves nothing.
 */
#include "framework/xml/xml_cursor.h"

#include "framework/tokenizer.h"

namespace tamble {

const XmlTree::Element& XmlCursor::Element() const {
  static constexpr XmlTree::Element kNothing;
  return index < tree->elements.Count() ? tree->elements[index] : kNothing;
}

const XmlTree::Attribute& XmlCursor::AttributeAt(size_t attribute) const {
  static constexpr XmlTree::Attribute kNothing;
  return attribute < AttributeCount() ? tree->attributes[Element().firstAttribute + attribute] : kNothing;
}

std::string_view XmlCursor::AttributeName(size_t index) const {
  return TextFrom(tree->texts[AttributeAt(index).qualified], AttributeAt(index).localStart);
}

std::string_view XmlCursor::AttributeValue(size_t index) const { return tree->texts[AttributeAt(index).value]; }

bool XmlCursor::HasName(std::string_view name) const {
  const std::string_view uri = ElementNamespace();
  // Without a namespace `uri` is empty and the last test comes down to the local name. With the
  // namespace "urn:a" and the local name "b", "urn:ab" matches.
  return name == ElementName() || name == ElementLocalName() ||
         (name.starts_with(uri) && name.substr(uri.size()) == ElementLocalName());
}

bool XmlCursor::Passes(const AttributeTest& test) const {
  for (size_t i = 0; i < AttributeCount(); ++i) {
    const bool named = test.name == AttributeName(i) || test.name == tree->texts[AttributeAt(i).qualified];
    if (named && (!test.value || test.value == AttributeValue(i))) return true;
  }
  // An empty test name asks for nothing, so an element without attributes passes too.
  return test.name.empty();
}

Status XmlCursor::SelectParent() {
  if (Element().parent == XmlTree::kNone) return kXmlNoSuchChild;
  index = Element().parent;
  return kOk;
}

Status XmlCursor::SelectChild(int64_t number) {
  if (number < 1 || number > ChildCount()) return kXmlInvalidPath;
  // The next index is child 1; child 3 takes two more hops along `next`. The check above also
  // stops an empty-element tag, whose count is -1.
  for (++index; number > 1; --number) index = Element().next;
  return kOk;
}

Status XmlCursor::NextSibling() {
  if (Element().next == XmlTree::kNone) return kXmlInvalidPath;
  index = Element().next;
  return kOk;
}

Status XmlCursor::FindChild(std::string_view name, int64_t number, const AttributeTest& test) {
  XmlCursor child = *this;
  for (Status more = child.FirstChild(); more.Ok() && number > 0; more = child.NextSibling()) {
    // The number goes down only after name and test agree, so other children are not counted.
    if (child.HasName(name) && child.Passes(test) && --number == 0) {
      *this = child;
      return kOk;
    }
  }
  return kXmlNoSuchChild;
}

Status XmlCursor::SelectPath(std::string_view path) {
  XmlCursor target = *this;
  for (Tokenizer steps(path, "/"); const auto name = steps.Next();) TRY(target.FindChild(*name));
  *this = target;
  return kOk;
}

Status XmlCursor::SelectNode(size_t offset) {
  if (offset >= tree->endOffset) return kOk;
  const auto& elements = tree->elements;
  // The binary search needs the elements sorted by offset. Offset 0 finds index 0 whatever the
  // first element's own offset is; any other must hit one exactly.
  const auto* found = std::partition_point(elements.begin(), elements.end(),
                                           [&](const auto& element) { return element.offset < offset; });
  if (offset != 0 && (found == elements.end() || found->offset != offset)) return kXmlInvalidPath;
  index = found - elements.begin();
  return kOk;
}

}  // namespace tamble
