#pragma once

// The keys and responses of NTLM (MS-NLMP, 3.3). Texts are in the system's ANSI code page. Each function replaces
// `out`.

#include "framework/byte_buffer.h"

namespace tamble {

Status NtHash(std::string_view password, ByteBufferBase& out);
Status LmHash(std::string_view password, ByteBufferBase& out);
/// The 24 bytes of an NTLMv1 response, from either hash.
Status DesLResponse(ByteView hash, ByteView challenge, ByteBufferBase& out);

Status NtlmV2Hash(ByteView ntHash, std::string_view user, std::string_view domain, ByteBufferBase& out);
/// The proof over the server's challenge and `data`, followed by `data`.
Status NtlmV2Response(ByteView key, ByteView data, ByteView challenge, ByteBufferBase& out);
/// The data of the NT response. `pairs` is target information without its end; `bindings` is one more pair, or empty.
Status NtlmV2Blob(ByteView pairs, ByteView bindings, ByteView clientChallenge, ByteBufferBase& out);

}  // namespace tamble
