#pragma once

// When Windows runs TLS, `SSLEnabledCipherSuites` lists algorithms by the names of their CALG constants, in any case.

#include <optional>
#include <string_view>

#include "framework/vector.h"
#include "net/schannel/schannel_api.h"

namespace tamble {

std::optional<ALG_ID> SchannelAlgorithmId(std::string_view name);
bool IsSchannelAlgorithmName(std::string_view name);

/// Appends the ids of a list separated by ';'. Unknown names, "*" among them, are passed over.
Status ParseSchannelAlgorithms(std::string_view list, Vector<ALG_ID>& ids);

}  // namespace tamble
