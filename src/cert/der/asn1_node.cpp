/*
 * Splits an element into its direct children and walks them. Parse scans every child once to check
 * and count it, and the iterator then scans the same bytes again as it moves, so no list of
 * children is stored. All nodes and iterators are views, valid only while the input bytes live.
 * The functions at the end build on Parse to unwrap, list or join elements.
 */
#include "cert/der/asn1_node.h"

namespace tamble {

Asn1Node::Iterator& Asn1Node::Iterator::operator++() {
  // At the end, as on a malformed child, the current element becomes missing, which is what end()
  // holds.
  if (!ScanBerElement(rest, current)) current = {};
  return *this;
}

BerElement Asn1Node::Iterator::Take() {
  const BerElement taken = current;
  ++*this;
  return taken;
}

Status Asn1Node::Parse(ByteView bytes, size_t leastChildren) {
  *this = {};
  // Only the first element is read; bytes after it are ignored.
  ByteReader outer(bytes);
  if (!ScanBerElement(outer, *this)) return kDerBadElement;

  size_t count = 0;
  BerElement child;
  for (ByteReader inner(Content()); !inner.AtEnd(); ++count) {
    if (!ScanBerElement(inner, child)) return count == 0 ? kDerBadElement : kDerBadContent;
  }
  // Set only after all children have scanned, so a malformed child leaves the count at 0 and
  // iteration finds nothing.
  childCount = count;
  return count < leastChildren ? kDerBadElement : kOk;
}

Status Asn1Node::ParseAs(uint8_t tag, ByteView bytes, size_t leastChildren) {
  TRY(Parse(bytes, leastChildren));
  return Expect(tag);
}

Status Asn1Node::ParseTree(ByteView bytes, int depth) {
  *this = {};
  // A primitive element is accepted without a scan, and this node then stays missing.
  if (bytes.empty() || (bytes[0] & tag::kConstructed) == 0) return kOk;
  if (depth >= kMaxAsn1Depth) return kDerBadElement;
  TRY(Parse(bytes));
  for (const BerElement& child : *this) TRY(Asn1Node().ParseTree(child.Bytes(), depth + 1));
  return kOk;
}

BerElement Asn1Node::Child(size_t index) const {
  if (index >= childCount) return {};
  Iterator child = begin();
  while (index-- > 0) ++child;
  return *child;
}

Status ReadInnerElement(const BerElement& wrapper, BerElement& inner) {
  ByteReader in(wrapper.Content());
  return ScanBerElement(in, inner) ? kOk : kDerBadElement;
}

Status ReadOnlyInnerElement(const BerElement& wrapper, BerElement& inner) {
  TRY(ReadInnerElement(wrapper, inner));
  // Anything after the inner element makes the wrapper's content longer than that element.
  return inner.Bytes().size() == wrapper.Content().size() ? kOk : kDerBadContent;
}

Status ReadAttributeValueList(const BerElement& attributes, PackedStringList& names, PackedStringList& values) {
  Asn1Node list;
  TRY(list.Parse(attributes));
  for (const BerElement& element : list) {
    Asn1Node attribute;
    Asn1Node set;
    ByteBuffer name;
    TRY(attribute.Parse(element));
    TRY(attribute.Child(0).ReadOid(name));
    TRY(set.Parse(attribute.Child(1)));
    TRY(names.AppendBytes(name));
    // An empty SET still appends, with empty content, so that names and values stay paired by
    // index.
    TRY(values.AppendBytes(set.Child(0).Content()));
  }
  return kOk;
}

Status JoinOctetStrings(const BerElement& string, ByteBufferBase& out) {
  if (!string.IsConstructed()) return string.ReadContent(out);
  Asn1Node segments;
  TRY(segments.Parse(string));
  out.Clear();
  for (const BerElement& segment : segments) {
    // A segment that is itself constructed has a different tag byte and is refused, so there is no
    // recursion.
    if (segment.Tag() != tag::kOctetString) return kDerBadContent;
    TRY(out.Append(segment.Content()));
  }
  return kOk;
}

}  // namespace tamble
