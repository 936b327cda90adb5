#pragma once

// Distinguished names between DER and text such as `CN=host, O="Acme, Inc.", C=US`. The text is for showing and for
// choosing; it is ambiguous, so nothing may be trusted by it alone.

#include "cert/der/asn1_node.h"
#include "cert/der/der_writer.h"

namespace tamble {

/// The attributes in their order, with ", " between relative names and a blank between the attributes of one.
Status NameDerToText(ByteView name, ByteBufferBase& text);

/// One relative name for each attribute. kFailed for an attribute that has no value or is unknown.
Status NameTextToDer(std::string_view text, DerWriter& writer);

/// The value of the first attribute of that type, unquoted; empty when there is none.
Status FindNameAttribute(ByteView name, std::string_view oid, ByteBufferBase& value);

}  // namespace tamble
