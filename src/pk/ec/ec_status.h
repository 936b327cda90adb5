#pragma once

// The status codes of elliptic-curve keys.

#include "framework/status.h"

namespace tamble {

/// Any fault of a key or a point: an unknown curve, a bad encoding, a point that is not on its curve.
inline constexpr Status kInvalidEcKey{1401};
inline constexpr Status kEcNoData{1402};
inline constexpr Status kEcNoPublicKey{1403};
inline constexpr Status kEcNoPrivateKey{1404};
inline constexpr Status kEcNoSignature{1405};
inline constexpr Status kKdfBadSeed{1407};
inline constexpr Status kKdfNoLabel{1408};
inline constexpr Status kBadEcKeyBlob{1409};
inline constexpr Status kUnsupportedCurve{1410};
inline constexpr Status kKdfNoAlgorithmId{1411};
inline constexpr Status kKdfNoPartyUInfo{1412};
inline constexpr Status kKdfNoPartyVInfo{1413};
inline constexpr Status kEcCurveMismatch{1414};
/// A private key whose stored public key is not its own.
inline constexpr Status kEcKeyPartsDisagree{1416};
inline constexpr Status kEcNumberTooLong{1419};

inline constexpr Status kEdDsaKeyLength{0x81000};
inline constexpr Status kEdDsaPrehashLength{0x81004};
inline constexpr Status kEdDsaContextLength{0x81005};
inline constexpr Status kWrongCurveInputLength{0x90001};
inline constexpr Status kAllZeroSharedSecret{0x90002};

}  // namespace tamble
