#pragma once

#include "cert/der/der_writer.h"
#include "framework/object_array.h"

namespace tamble {

/// An extension of a certificate, a CRL or an OCSP message (RFC 5280, 4.1).
struct X509Extension {
  Status CopyFrom(const X509Extension& other);

  /// Dotted text.
  ByteBuffer oid;
  bool critical = false;
  /// The whole extnValue element, with the header of its OCTET STRING.
  ByteBuffer value;
};

using X509ExtensionList = ObjectArray<X509Extension>;

Status ReadExtension(ByteView element, X509Extension& extension);
/// Appends the extensions of a SEQUENCE.
Status ReadExtensionList(ByteView sequence, X509ExtensionList& extensions);

Status WriteExtension(const X509Extension& extension, DerWriter& writer);
/// Writes nothing for an empty list.
Status WriteExtensionList(DerWriter& writer, const X509ExtensionList& extensions);

/// The DER inside the value of the first extension with that identifier; empty when there is none.
ByteView FindListExtensionValue(const X509ExtensionList& extensions, std::string_view oid);

}  // namespace tamble
