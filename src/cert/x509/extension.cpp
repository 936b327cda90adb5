/*
 * Reads, copies, writes and searches lists of X.509 extensions. A value keeps the header of its
 * OCTET STRING from reading to writing, so it passes through unchanged, and only
 * FindListExtensionValue takes that header off.
 */
#include "cert/x509/extension.h"

#include "cert/der/asn1_list.h"

namespace tamble {

Status X509Extension::CopyFrom(const X509Extension& other) {
  critical = other.critical;
  TRY(oid.Assign(other.oid));
  return value.Assign(other.value);
}

Status ReadExtension(ByteView element, X509Extension& extension) {
  Asn1Node node;
  TRY(node.ParseAs(tag::kSequence, element));
  Asn1Node::Iterator fields = node.begin();
  TRY(fields.Take().ReadOid(extension.oid));
  // The flag is optional and false by default, so it is taken only when a BOOLEAN comes next;
  // otherwise the value would be consumed in its place. Any nonzero byte counts as true.
  const BerElement critical = fields.TakeIf(tag::kBoolean);
  if (critical.IsPresent() && critical.Content().size() != 1) return kDerBadContent;
  extension.critical = critical.IsPresent() && critical.Content()[0] != 0;
  const BerElement value = fields.Take();
  TRY(value.ReadWhole(extension.value));
  // Fields left over after the value make the extension malformed.
  return fields == node.end() ? kOk : kDerBadContent;
}

Status ReadExtensionList(ByteView sequence, X509ExtensionList& extensions) {
  return ReadAsn1List(sequence, ReadExtension, extensions);
}

Status WriteExtension(const X509Extension& extension, DerWriter& writer) {
  TRY(DerOpenConstructed(writer));
  TRY(DerAppendOid(writer, extension.oid.Text()));
  // DER omits a field that has its default value, so false is not written.
  if (extension.critical) TRY(DerAppendBoolean(writer, true));
  TRY(writer.output.Append(extension.value));
  return DerCloseConstructed(writer);
}

Status WriteExtensionList(DerWriter& writer, const X509ExtensionList& extensions) {
  if (extensions.IsEmpty()) return kOk;
  TRY(DerOpenConstructed(writer));
  for (const X509Extension& extension : extensions) TRY(WriteExtension(extension, writer));
  return DerCloseConstructed(writer);
}

ByteView FindListExtensionValue(const X509ExtensionList& extensions, std::string_view oid) {
  for (const X509Extension& extension : extensions) {
    if (!extension.oid.Equals(oid)) continue;
    ByteReader in(extension.value);
    BerElement value;
    // The first match decides, even when its value cannot be scanned, and the result is then empty
    // as for an absent extension. The view points into `extensions` and lasts only as long as that
    // entry is unchanged.
    return ScanBerElement(in, value) ? value.Content() : ByteView();
  }
  return {};
}

}  // namespace tamble
