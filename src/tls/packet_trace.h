#pragma once

// The texts of LogSSLPackets. They show decrypted data: that is what the setting is for.

#include "tls/record.h"

namespace tamble {

/// Sets `text` to a title and a dump of `wire`, the whole record as it travels, and if that is protected, of `record`.
Status TraceRecord(const TlsRecord& record, ByteView wire, bool isProtected, bool outgoing, ByteBuffer& text);

}  // namespace tamble
