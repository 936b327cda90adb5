#pragma once

#include "pk/ec/ec_key_parts.h"

namespace tamble {

/// Sets the key's curve from ECParameters (SEC 1, C.2). An unknown named curve is kFailed; explicit parameters must be
/// those of a SEC prime curve, its field type and cofactor included, with the base point uncompressed and nothing after
/// it, else kDerBadContent. Any other kind of element leaves the curve as it was.
Status ReadEcParameters(ByteView element, EcKeyParts& parts);

}  // namespace tamble
