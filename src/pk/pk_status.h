#pragma once

// The status codes of big numbers, RSA and DSA. Those of the curves are in ec/ec_status.h.

#include "framework/status.h"

namespace tamble {

inline constexpr Status kNoModularInverse{StatusArea::kPublicKey, 2002};
inline constexpr Status kModulusNotPositive{StatusArea::kPublicKey, 2003};
inline constexpr Status kNegativePower{StatusArea::kPublicKey, 2004};
inline constexpr Status kFixedNumberOverflow{StatusArea::kPublicKey, 20480};
inline constexpr Status kFixedModulusZero{StatusArea::kPublicKey, 20481};

inline constexpr Status kRsaModulusMissing{StatusArea::kPublicKey, 1101};
inline constexpr Status kRsaModulusZero{StatusArea::kPublicKey, 1102};
inline constexpr Status kRsaExponentMissing{StatusArea::kPublicKey, 1103};
inline constexpr Status kRsaPublicExponentZero{StatusArea::kPublicKey, 1104};
inline constexpr Status kRsaPrivateExponentZero{StatusArea::kPublicKey, 1105};
inline constexpr Status kRsaNoDigestInfo{StatusArea::kPublicKey, 1106};
inline constexpr Status kRsaNoHash{StatusArea::kPublicKey, 1107};
inline constexpr Status kRsaNoSignature{StatusArea::kPublicKey, 1108};
inline constexpr Status kRsaWrongHashLength{StatusArea::kPublicKey, 1109};
inline constexpr Status kRsaNoPublicKey{StatusArea::kPublicKey, 1110};
inline constexpr Status kRsaNoPrivateKey{StatusArea::kPublicKey, 1111};
inline constexpr Status kRsaModulusTooShort{StatusArea::kPublicKey, 1112};
inline constexpr Status kRsaNoData{StatusArea::kPublicKey, 1113};
/// An input that is not below the modulus, or anything wrong with an OAEP block.
inline constexpr Status kRsaBadBlock{StatusArea::kPublicKey, 1114};
inline constexpr Status kRsaBadBlockType{StatusArea::kPublicKey, 1115};
inline constexpr Status kRsaPaddingTooShort{StatusArea::kPublicKey, 1116};
inline constexpr Status kRsaNoSeparator{StatusArea::kPublicKey, 1117};
inline constexpr Status kRsaMessageTooLong{StatusArea::kPublicKey, 1118};
inline constexpr Status kRsaBadPssSignature{StatusArea::kPublicKey, 1119};
/// The private numbers of a key do not belong together; with such a key a signature would give the primes away.
inline constexpr Status kRsaKeyPartsDisagree{StatusArea::kPublicKey, 1120};

inline constexpr Status kDsaBadKey{StatusArea::kPublicKey, 1201};
inline constexpr Status kDsaNoHash{StatusArea::kPublicKey, 1202};
inline constexpr Status kDsaNoParameters{StatusArea::kPublicKey, 1203};
inline constexpr Status kDsaNoPrivateKey{StatusArea::kPublicKey, 1204};
inline constexpr Status kDsaNoSignature{StatusArea::kPublicKey, 1205};
inline constexpr Status kBadKeySize{StatusArea::kPublicKey, 1206};

/// The r or s of a DER signature is longer than the key allows.
inline constexpr Status kSignatureValueTooLong{StatusArea::kPublicKey, 446};

/// A platform engine holds no key, or the key does not fit the platform's format.
inline constexpr Status kNoPlatformKey{StatusArea::kPublicKey, -2};
inline constexpr Status kKeyContainerUnavailable{StatusArea::kPublicKey, 221};

}  // namespace tamble
