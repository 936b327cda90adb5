#pragma once

#include <string_view>

namespace tamble {

/// Whether a token in Base64 names the Kerberos mechanism, as a raw Kerberos token and a SPNEGO offer of it both do.
bool IsKerberosNegotiateToken(std::string_view token);

}  // namespace tamble
