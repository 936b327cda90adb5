#pragma once

// How the trace and the SSLNegotiated... settings show what Schannel offers and agrees on.

#include "framework/byte_buffer.h"
#include "net/schannel/schannel_api.h"

namespace tamble {

Status ProtocolMaskText(uint32_t mask, ByteBuffer& out);

/// Appends a suite's text, which deliberately differs from CipherSuiteText for a few codes.
Status SchannelSuiteText(uint16_t code, ByteBuffer& out);
/// The suites of the ClientHello that `record` holds.
Status ClientHelloSuitesText(ByteView record, ByteBuffer& out);

struct ConnectionTexts {
  ByteBuffer20 version;
  ByteBuffer20 cipher;
  ByteBuffer20 keyExchange;
  /// The line for the trace.
  ByteBuffer summary;
};

/// `info` is null when Schannel would not give it.
Status SchannelConnectionInfo(const SecPkgContext_ConnectionInfo* info, ConnectionTexts& texts);

}  // namespace tamble
