#pragma once

#include "framework/setting.h"

namespace tamble {

class Kerberos;

/// The diagnostic keywords that each run one GSS operation (see docs/settings.md); null for any other.
const Setting<Kerberos>* FindGssTestSetting(const ConfigRequest& request);

}  // namespace tamble
