#pragma once

#include "pk/ec/ec_key_parts.h"

namespace tamble {

/// Replaces `parts` by a new key pair. kInvalidEcKey for an unknown curve; a failing random source passes its status.
Status GenerateEcKeyPair(CurveId curveId, EcKeyParts& parts);

/// Fills in the public key of a private one. A public key that is already there stays, unchecked.
Status ComputeEcPublicKeySoft(EcKeyParts& parts);

/// kEcKeyPartsDisagree when the key has a public key beside its private one, and that is not the one that the private
/// key gives. A signature with a stored public key that is not its own gives the private scalar away.
Status CheckEcPrivateParts(const EcKeyParts& parts);

}  // namespace tamble
