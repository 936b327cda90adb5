#pragma once

#include "cert/keys/key_store.h"
#include "crypto/kdf/kdf_costs.h"

namespace tamble {

/// Reads a PuTTY private key file of version 2 or 3 into a fresh key, which is not to be used after a failure.
/// kBadKeyFile for a wrong format or MAC; FIPS mode refuses Argon2 and EdDSA; a failure of Argon2 is passed on.
/// Argon2 costs above their ceilings (kdf_costs.h), or above what `budget` has left, are kBadKeyFile with
/// kKdfCostTooHighText. `errorText` is set, to a constant, only for a wrong password and for those refusals.
Status ReadPpk(KeyStore& key, std::string_view text, std::string_view password, std::string_view& errorText,
               KdfBudget* budget = nullptr);

}  // namespace tamble
