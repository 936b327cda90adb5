#pragma once

// The user's proxy settings in the registry. What cannot be read counts as not set.

#include "framework/byte_buffer.h"

namespace tamble {

/// The value "ProxyServer"; empty unless "ProxyEnable" is on.
ByteBuffer ReadSystemProxyList();

/// Whether the value "ProxyOverride" sends this connection around the proxy; see ProxyExceptionMatch.
bool IsProxyBypassed(std::string_view host, int32_t port, std::string_view scheme = {});

}  // namespace tamble
