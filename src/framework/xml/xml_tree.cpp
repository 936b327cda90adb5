#include "framework/xml/xml_tree.h"

namespace tamble {

Status XmlTree::AddNamespace(std::string_view prefix, std::string_view uri, TextPool::Ref& storedUri) {
  CountRecord(kLinkedHeader, prefix.size() + 1 + uri.size());
  return texts.Add(uri, storedUri);
}

Status XmlTree::OpenElement(const XmlName& name, TextPool::Ref uri, XmlSpan startTag) {
  const std::string_view qualified = name.prefix.empty() ? name.local : name.qualified;
  Element element = {.uri = uri,
                     .localStart = qualified.size() - name.local.size(),
                     .offset = endOffset,
                     .parent = open,
                     .firstAttribute = attributes.Count(),
                     .startTag = startTag};
  TRY(texts.Add(qualified, element.qualified));
  TRY(elements.Append(element));
  CountRecord(kElementHeader, name.local.size());
  open = elements.Count() - 1;
  return kOk;
}

Status XmlTree::AddAttribute(const XmlName& name, std::string_view value) {
  Attribute attribute = {.localStart = name.qualified.size() - name.local.size()};
  TRY(texts.Add(name.qualified, attribute.qualified));
  TRY(texts.Add(value, attribute.value));
  TRY(attributes.Append(attribute));
  CountRecord(kLinkedHeader, name.local.size() + 1 + value.size());
  ++elements[open].attributeCount;
  return kOk;
}

Status XmlTree::CloseElement(std::string_view text, XmlSpan endTag, bool isEmptyTag) {
  Element* element = elements.At(open);
  if (element == nullptr) return kXmlUnbalancedTag;
  TRY(texts.Add(text, element->text));
  if (!text.empty()) CountRecord(kTextHeader, text.size());
  element->endTag = endTag;
  if (isEmptyTag) element->childCount = -1;
  if (Element* parent = elements.At(element->parent)) {
    if (Element* previous = elements.At(parent->lastChild)) previous->next = open;
    parent->lastChild = open;
    ++parent->childCount;
  }
  open = element->parent;
  return kOk;
}

}  // namespace tamble
