#pragma once

// The one way in to the Schannel header, which needs those before it and a switch for the records of TLS 1.3.

#include "crypto/platform/crypt32_api.h"
#include "crypto/platform/security_api.h"

#define SCHANNEL_USE_BLACKLISTS
// clang-format off
#include <winternl.h>
#include <schannel.h>
// clang-format on
