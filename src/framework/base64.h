#pragma once

// Base64 of RFC 4648, in the standard and the URL-safe alphabet, and the Base64 body of PEM text.

#include "framework/byte_buffer.h"

namespace tamble {

struct Base64Options {
  /// Encoding: characters before each CR LF; 0 writes one line.
  size_t lineLength = 0;
  /// '-' and '_' in place of '+' and '/', and no padding when encoding.
  bool urlSafe = false;
  /// Decoding: refuse foreign characters and wrong padding, which are otherwise passed over.
  bool strict = false;
  /// Strict decoding: still pass over blanks, tabs and line ends.
  bool skipBlanks = false;
};

Status AppendBase64(ByteBufferBase& out, ByteView source, Base64Options options = {});

/// Decodes up to the first '=' or NUL. A strict refusal is kFailed and leaves the contents partly overwritten.
Status Base64DecodeInPlace(ByteBufferBase& buffer, Base64Options options = {});

/// Binary data as it is; of text, the decoded body after the line that holds `label`, or all of it without one.
Status AssignDecodedPem(ByteBufferBase& out, std::string_view label, ByteView source);

/// Whether the text is one or more whole Base64 groups, with white space allowed anywhere but inside the padding.
bool IsBase64Text(std::string_view text);

/// Decodes `source` into `out` if `isText` is set and every byte could be part of Base64 text. Otherwise it clears
/// `isText` and leaves `out` alone.
Status Base64DecodeIfText(ByteBufferBase& out, ByteView source, bool& isText);

}  // namespace tamble
