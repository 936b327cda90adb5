#pragma once

// PEM armour (RFC 7468), with the header lines of RFC 1421 and the four-dash form of RFC 4716.

#include "framework/object_array.h"
#include "framework/packed_string_list.h"

namespace tamble {

inline constexpr std::string_view kCertificateLabel = "CERTIFICATE";
inline constexpr std::string_view kPrivateKeyLabel = "PRIVATE KEY";
inline constexpr std::string_view kPublicKeyLabel = "PUBLIC KEY";

struct PemBlock {
  ByteBuffer label;
  /// The header lines, with CR LF between them.
  ByteBuffer headers;
  SecureByteBuffer body;
};

using PemBlockList = ObjectArray<PemBlock>;

/// Appends one block, in lines of 64 characters that end in CR LF. A failure empties `out`.
Status PemEncode(ByteBufferBase& out, std::string_view label, ByteView bytes);
/// The same in place of what `out` held, which `bytes` may view.
Status PemEncodeToBuffer(ByteView bytes, std::string_view label, ByteBufferBase& out);

/// Appends the blocks of a text, passing over what lies around them, up to the first that is malformed: `errorText`
/// then says why. kFailed when no block was complete.
Status PemDecode(std::string_view text, PemBlockList& blocks, ByteBufferBase& errorText);

/// Appends name, value, name, value and so on. A value that ends in a backslash goes on in the next line.
Status ParsePemHeaders(std::string_view headers, PackedStringList& namesAndValues);

/// The value of the first such header in a list that ParsePemHeaders made; empty when there is none.
std::string_view FindPemHeader(const PackedStringList& namesAndValues, std::string_view name);

/// Takes one line off the text; it may end in CR, LF or both.
std::string_view ReadTextLine(std::string_view& text);

/// Whether the line holds only Base64 characters, and at most two '=' at its end.
bool IsBase64Line(std::string_view line);

}  // namespace tamble
