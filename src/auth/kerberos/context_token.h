#pragma once

// The frame that GSS-API puts round an AP-REQ or an AP-REP (RFC 4121, 4.1).

#include "cert/der/ber_element.h"

namespace tamble {

enum class ContextTokenId : uint16_t { kApReq = 0x0100, kApRep = 0x0200 };

/// Replaces `token`.
Status WrapContextToken(ContextTokenId id, ByteView message, ByteBufferBase& token);

/// The message of a token of the Kerberos mechanism; a missing element for anything else. The message's own tag says
/// what it is, so the token id is not looked at.
BerElement UnwrapContextToken(ByteView token);

}  // namespace tamble
