#pragma once

// Reading along in the records with which a server answers a hello. Each function takes all that has come so far,
// however its messages are cut into records, and gives kNotEnoughData until what it looks for is whole.

#include "framework/byte_buffer.h"

namespace tamble {

struct ServerHelloTexts {
  /// Lines for the trace.
  ByteBuffer versionText;
  ByteBuffer suiteText;

  ByteBuffer suiteName;
  /// Empty when the server chose no application protocol.
  ByteBuffer protocol;
  /// Of the first record.
  size_t recordLength = 0;
};

Status ServerHelloLogTexts(ByteView records, ServerHelloTexts& texts);

/// Finds the server's own certificate. kFailed when none comes in the clear, as in TLS 1.3 and on resuming.
Status ParseServerCertificateRecord(ByteView records, ByteBuffer& der);

}  // namespace tamble
