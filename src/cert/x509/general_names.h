#pragma once

// GeneralName (RFC 5280, 4.2.1.6) to and from text such as "dns:example.com".

#include "cert/der/der_writer.h"

namespace tamble {

inline constexpr uint8_t kDnsNameTag = tag::Implicit(2);
inline constexpr uint8_t kIpAddressTag = tag::Implicit(7);

/// Whether the tag is that of one of the nine forms of GeneralName, as each is written (RFC 5280, 4.2.1.6).
bool IsGeneralNameTag(uint8_t tag);

/// The names are one SEQUENCE of at least one GeneralName, each in one of its nine forms, and nothing after them. An
/// iPAddress has 4 or 16 bytes, and a directoryName holds one Name. Anything else is kDerBadContent (RFC
/// 5280, 4.2.1.6).
Status CheckGeneralNames(ByteView generalNames);

/// "dns:d,ip:10.0.0.1" with prefixes, "d, 10.0.0.1" without. For showing only: a value may hold commas and prefixes.
Status GeneralNamesToText(ByteView generalNames, ByteBufferBase& text, bool withPrefixes);

/// kFailed for an unknown prefix, or an "ip:" that is no IPv4 address.
Status WriteGeneralName(DerWriter& writer, std::string_view entry);

}  // namespace tamble
