// Any bytes as a BER tree: every element is read in every way, and an identifier that reads must write back unchanged.

#include <cstdlib>

#include "cert/der/asn1_node.h"
#include "cert/der/asn1_time.h"
#include "cert/der/oid_codec.h"

namespace tamble {
namespace {

void Visit(const BerElement& element) {
  ByteBuffer out;
  int32_t number = 0;
  size_t bits = 0;
  element.ReadInteger(number).Ignore();
  element.ReadIntegerBytes(out).Ignore();
  element.ReadBitString(out, &bits).Ignore();
  JoinOctetStrings(element, out).Ignore();
  DecodeAsn1Time(element, out).Ignore();

  if (element.Tag() == tag::kOid && element.Content().size() < 256 && element.ReadOid(out).Ok()) {
    ByteBuffer content;
    if (EncodeOidContent(out.Text(), content).Failed() || !content.Equals(element.Content())) std::abort();
  }

  if (!element.IsConstructed()) return;
  Asn1Node node;
  if (node.Parse(element).Failed()) std::abort();  // ParseTree has vouched for it.
  for (const BerElement& child : node) Visit(child);
}

}  // namespace
}  // namespace tamble

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tamble::Asn1Node tree;
  if (tree.ParseTree({data, size}).Ok()) tamble::Visit(tree);
  return 0;
}
