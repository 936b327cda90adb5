#pragma once

#include "cert/der/ber_element.h"
#include "cert/der/der_writer.h"

namespace tamble {

/// The form of every time in certificates, CRLs and OCSP answers. It is in UTC, and sorts as text.
inline constexpr std::string_view kCertificateTimeFormat = "yyyyMMddHHmmss";

/// Formats a UTCTime or a GeneralizedTime; kDerBadContent for anything else. A time with "Z" or an offset is given in
/// UTC, or on request in local time, and sets `isUtc`.
Status DecodeAsn1Time(const BerElement& time, ByteBufferBase& text, std::string_view format = kCertificateTimeFormat,
                      bool toLocalTime = false, bool* isUtc = nullptr);

/// A certificate's validity time in kCertificateTimeFormat. Only the forms of RFC 5280, 4.1.2.5 are read; any other,
/// and any date that does not exist, is kDerBadContent.
Status DecodeValidityTime(const BerElement& time, ByteBufferBase& text);

/// From kCertificateTimeFormat: a UTCTime before 2050, else a GeneralizedTime (RFC 5280, 4.1.2.5).
Status EncodeAsn1Time(std::string_view text, DerWriter& writer);

}  // namespace tamble
