#pragma once

#include "cert/der/ber_element.h"
#include "framework/packed_string_list.h"

namespace tamble {

/// An element whose content is known to be a row of elements. It views the parsed bytes and allocates nothing.
///
///     Asn1Node validity;
///     TRY(validity.Parse(tbs.Child(4)));
///     for (const BerElement& time : validity) ...
class Asn1Node : public BerElement {
 public:
  /// Walks the children in linear time.
  class Iterator {
   public:
    Iterator() = default;
    explicit Iterator(ByteView children) : rest(children) { ++*this; }

    const BerElement& operator*() const { return current; }
    Iterator& operator++();
    bool operator==(const Iterator& other) const { return current.Bytes().data() == other.current.Bytes().data(); }

    /// The child here, missing at the end, and a step to the next: for structures with optional fields.
    BerElement Take();
    /// The same if the child has that tag; else a missing element, and no step.
    BerElement TakeIf(uint8_t tag) { return current.Tag() == tag ? Take() : BerElement(); }

   private:
    ByteReader rest;
    BerElement current;
  };

  /// Reads the first BER element of `bytes` and finds its children, whatever its tag. kDerBadElement when it or its
  /// first child is malformed, or when it has fewer than `leastChildren`; kDerBadContent for a later child.
  Status Parse(ByteView bytes, size_t leastChildren = 0);
  Status Parse(const BerElement& element, size_t leastChildren = 0) { return Parse(element.Bytes(), leastChildren); }
  /// The same for an element that must have this tag: another is kDerBadContent.
  Status ParseAs(uint8_t tag, ByteView bytes, size_t leastChildren = 0);
  Status ParseAs(uint8_t tag, const BerElement& element, size_t leastChildren = 0) {
    return ParseAs(tag, element.Bytes(), leastChildren);
  }

  /// Parses the element if it is constructed, and checks everything constructed below it.
  Status ParseTree(ByteView bytes) { return ParseTree(bytes, 0); }

  size_t ChildCount() const { return childCount; }
  /// Missing at or beyond the count. It walks from the first child: to visit all, iterate.
  BerElement Child(size_t index) const;

  Iterator begin() const { return childCount == 0 ? end() : Iterator(Content()); }
  Iterator end() const { return {}; }

 private:
  Status ParseTree(ByteView bytes, int depth);

  size_t childCount = 0;
};

/// The one element that an EXPLICIT tag, or an OCTET STRING, holds.
Status ReadInnerElement(const BerElement& wrapper, BerElement& inner);
/// The same where the wrapper holds nothing more; kDerBadContent when it does.
Status ReadOnlyInnerElement(const BerElement& wrapper, BerElement& inner);

/// Reads a row of SEQUENCE { OBJECT IDENTIFIER, SET OF value }: appends each identifier to `names`, and the content of
/// its first value, if any, to `values`.
Status ReadAttributeValueList(const BerElement& attributes, PackedStringList& names, PackedStringList& values);

/// The content of a primitive string, or the OCTET STRINGs of a constructed one joined. kDerBadContent when a segment
/// is something else.
Status JoinOctetStrings(const BerElement& string, ByteBufferBase& out);

}  // namespace tamble
