#pragma once

// Protocol versions, and the mask of the SSLEnabledProtocols setting that switches them on.

#include "framework/byte_buffer.h"
#include "tls/code_list.h"

namespace tamble {

inline constexpr uint16_t kSsl30 = 0x0300;
inline constexpr uint16_t kTls10 = 0x0301;
inline constexpr uint16_t kTls11 = 0x0302;
inline constexpr uint16_t kTls12 = 0x0303;
inline constexpr uint16_t kTls13 = 0x0304;

// The layout of Windows' SP_PROT flags: a client bit and a server bit for each version.
inline constexpr uint32_t kSsl20Bits = 0x000C;
inline constexpr uint32_t kSsl30Bits = 0x0030;
inline constexpr uint32_t kTls10Bits = 0x00C0;
inline constexpr uint32_t kTls11Bits = 0x0300;
inline constexpr uint32_t kTls12Bits = 0x0C00;
inline constexpr uint32_t kTls13Bits = 0x3000;

/// A version is enabled only when both of its bits are set.
bool IsVersionEnabled(uint32_t protocolMask, uint16_t version);
/// Whether a hello's legacy version field may say `version`: TLS 1.3 travels as TLS 1.2 there.
bool IsVersionAccepted(uint32_t protocolMask, uint16_t version);
/// What our hello's legacy version field says, or 0 when nothing from TLS 1.0 on is enabled.
uint16_t HighestLegacyVersion(uint32_t protocolMask);
/// The enabled versions, newest first.
Status EnabledVersions(uint32_t protocolMask, CodeList& versions);

/// Appends "TLS1.2" and the like, or "Unknown (n)".
Status AppendVersionName(uint16_t version, ByteBuffer& out);
/// The spelling of the SSLNegotiatedVersion setting: "SSL3", "TLS1", "TLS1.1" and so on.
std::string_view NegotiatedVersionName(uint16_t version);

// Lines for the trace.
Status EnabledVersionsText(uint32_t protocolMask, ByteBuffer& out);
Status SelectedVersionText(uint16_t version, ByteBuffer& out);

}  // namespace tamble
