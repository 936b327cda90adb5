#pragma once

// Key agreement, and the ways to turn its result into key material.

#include <string_view>

#include "pk/ec/ec_key_engine.h"

namespace tamble {

/// The secret Z on the peer's curve, in the field size. kInvalidEcKey for a peer that is not on that curve and for the
/// EdDSA curves; kAllZeroSharedSecret for an X25519 or X448 peer of small order.
Status EcdhSharedSecret(ByteView privateKey, const EcKeyParts& peer, ByteBufferBase& out);

/// Whether `own` has a private key and `peer` a public one on the same curve.
Status CheckEcAgreementKeys(const EcKeyParts& own, const EcKeyParts& peer);
/// Whether the first three parts are there.
Status CheckConcatKdfInfo(const ConcatKdfInfo& info);
/// Whether the inputs suit the derivation: only kTlsPrf makes demands.
Status CheckDerivationInputs(Derivation derivation, const DerivationInputs& inputs);
Status DeriveFromSecret(ByteView z, Derivation derivation, const DerivationInputs& inputs, ByteBufferBase& out);

/// The concatenation KDF of NIST SP 800-56A.
Status ConcatKdf(ByteView z, std::string_view hashName, size_t keyLength, ByteView otherInfo, ByteBufferBase& out);

}  // namespace tamble
