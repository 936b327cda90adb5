#pragma once

// How traces show the suites of a hello, most of which we do not speak.

#include "framework/byte_buffer.h"
#include "tls/code_list.h"

namespace tamble {

/// Appends "name (0xcode)", with "Unknown" for a code that has no name. SSL 2.0 codes have 24 bits.
Status CipherSuiteText(uint32_t code, ByteBuffer& out);

/// Sets `out` to a heading and one line for each suite.
Status CipherSuiteListText(const CodeList& codes, ByteBuffer& out);

}  // namespace tamble
