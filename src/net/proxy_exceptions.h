#pragma once

#include <cstdint>
#include <string_view>

namespace tamble {

/// Whether a list of entries between semicolons sends a connection around the proxy. An entry is a host, a pattern
/// with "*", a port, or a scheme with "://". "<local>" deliberately means nothing special.
bool ProxyExceptionMatch(std::string_view list, std::string_view host, int32_t port, std::string_view scheme = {});

}  // namespace tamble
