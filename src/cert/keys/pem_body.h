#pragma once

// A lenient reader of one PEM block whose label the caller knows. PemDecode reads all blocks, and more strictly.

#include "framework/byte_buffer.h"

namespace tamble {

/// The decoded body of the block with that label; binary data as it is. kBadKeyFormat when the block has no end, or is
/// absent: without `strict`, a text that has no armour at all is taken for the body. A body under triple DES or AES-128
/// is decrypted; under any other cipher it deliberately stays encrypted.
Status PemReadBody(ByteBufferBase& out, std::string_view label, std::string_view text, std::string_view password,
                   bool strict);

inline Status PemDecodeBlock(std::string_view text, std::string_view label, ByteBufferBase& out,
                             std::string_view password = {}) {
  return PemReadBody(out, label, text, password, true);
}

}  // namespace tamble
