#pragma once

#include "framework/text_pool.h"
#include "framework/vector.h"
#include "framework/xml/xml_event_handler.h"
#include "framework/xml/xml_status.h"

namespace tamble {

/// A stretch of the parser's input.
struct XmlSpan {
  size_t start = 0;
  size_t end = 0;
};

/// The elements of a document, in the order of their start tags. XmlParser builds it, and XmlCursor reads it.
class XmlTree {
 public:
  bool IsEmpty() const { return elements.IsEmpty(); }

  Status AddNamespace(std::string_view prefix, std::string_view uri, TextPool::Ref& storedUri);
  /// Adds a child to the innermost open element.
  Status OpenElement(const XmlName& name, TextPool::Ref uri, XmlSpan startTag);
  /// For the element just opened.
  Status AddAttribute(const XmlName& name, std::string_view value);
  Status CloseElement(std::string_view text, XmlSpan endTag, bool isEmptyTag);

 private:
  friend class XmlCursor;

  static constexpr size_t kNone = kNotFound;

  struct Element {
    TextPool::Ref uri;
    TextPool::Ref qualified;  // With its prefix only if that has a namespace.
    TextPool::Ref text;
    size_t localStart = 0;
    size_t offset = 0;
    size_t parent = kNone;
    size_t lastChild = kNone;  // The first one is the next element.
    size_t next = kNone;
    int32_t childCount = 0;
    size_t firstAttribute = 0;
    size_t attributeCount = 0;
    XmlSpan startTag;
    XmlSpan endTag;
  };

  struct Attribute {
    TextPool::Ref qualified;
    size_t localStart = 0;
    TextPool::Ref value;
  };

  // The path "*n" names an element by its offset in a layout of records: a header and NUL-terminated texts, filled
  // up to four bytes. Only the offsets are kept.
  static constexpr size_t kTextHeader = 8;
  static constexpr size_t kLinkedHeader = 12;
  static constexpr size_t kElementHeader = 56;
  static constexpr size_t kFirstOffset = 16;
  void CountRecord(size_t header, size_t textLength) { endOffset += (header + textLength + 1 + 3) / 4 * 4; }

  Vector<Element> elements;
  Vector<Attribute> attributes;
  TextPool texts;
  size_t open = kNone;
  size_t endOffset = kFirstOffset;
};

}  // namespace tamble
