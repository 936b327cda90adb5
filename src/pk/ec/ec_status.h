#pragma once

// The status codes of elliptic-curve keys.

#include "framework/status.h"

namespace tamble {

/// Any fault of a key or a point: an unknown curve, a bad encoding, a point that is not on its curve.
inline constexpr Status kInvalidEcKey{StatusArea::kEllipticCurves, 1401};
inline constexpr Status kEcNoData{StatusArea::kEllipticCurves, 1402};
inline constexpr Status kEcNoPublicKey{StatusArea::kEllipticCurves, 1403};
inline constexpr Status kEcNoPrivateKey{StatusArea::kEllipticCurves, 1404};
inline constexpr Status kEcNoSignature{StatusArea::kEllipticCurves, 1405};
inline constexpr Status kKdfBadSeed{StatusArea::kEllipticCurves, 1407};
inline constexpr Status kKdfNoLabel{StatusArea::kEllipticCurves, 1408};
inline constexpr Status kBadEcKeyBlob{StatusArea::kEllipticCurves, 1409};
inline constexpr Status kUnsupportedCurve{StatusArea::kEllipticCurves, 1410};
inline constexpr Status kKdfNoAlgorithmId{StatusArea::kEllipticCurves, 1411};
inline constexpr Status kKdfNoPartyUInfo{StatusArea::kEllipticCurves, 1412};
inline constexpr Status kKdfNoPartyVInfo{StatusArea::kEllipticCurves, 1413};
inline constexpr Status kEcCurveMismatch{StatusArea::kEllipticCurves, 1414};
/// A private key whose stored public key is not its own.
inline constexpr Status kEcKeyPartsDisagree{StatusArea::kEllipticCurves, 1416};
inline constexpr Status kEcNumberTooLong{StatusArea::kEllipticCurves, 1419};

inline constexpr Status kEdDsaKeyLength{StatusArea::kEllipticCurves, 0x81000};
inline constexpr Status kEdDsaPrehashLength{StatusArea::kEllipticCurves, 0x81004};
inline constexpr Status kEdDsaContextLength{StatusArea::kEllipticCurves, 0x81005};
inline constexpr Status kWrongCurveInputLength{StatusArea::kEllipticCurves, 0x90001};
inline constexpr Status kAllZeroSharedSecret{StatusArea::kEllipticCurves, 0x90002};

}  // namespace tamble
