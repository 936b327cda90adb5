#pragma once

// The status codes of big numbers, RSA and DSA. Those of the curves are in ec/ec_status.h.

#include "framework/status.h"

namespace tamble {

inline constexpr Status kNoModularInverse{2002};
inline constexpr Status kModulusNotPositive{2003};
inline constexpr Status kNegativePower{2004};
inline constexpr Status kFixedNumberOverflow{20480};
inline constexpr Status kFixedModulusZero{20481};

inline constexpr Status kRsaModulusMissing{1101};
inline constexpr Status kRsaModulusZero{1102};
inline constexpr Status kRsaExponentMissing{1103};
inline constexpr Status kRsaPublicExponentZero{1104};
inline constexpr Status kRsaPrivateExponentZero{1105};
inline constexpr Status kRsaNoDigestInfo{1106};
inline constexpr Status kRsaNoHash{1107};
inline constexpr Status kRsaNoSignature{1108};
inline constexpr Status kRsaWrongHashLength{1109};
inline constexpr Status kRsaNoPublicKey{1110};
inline constexpr Status kRsaNoPrivateKey{1111};
inline constexpr Status kRsaModulusTooShort{1112};
inline constexpr Status kRsaNoData{1113};
/// An input that is not below the modulus, or anything wrong with an OAEP block.
inline constexpr Status kRsaBadBlock{1114};
inline constexpr Status kRsaBadBlockType{1115};
inline constexpr Status kRsaPaddingTooShort{1116};
inline constexpr Status kRsaNoSeparator{1117};
inline constexpr Status kRsaMessageTooLong{1118};
inline constexpr Status kRsaBadPssSignature{1119};
/// The private numbers of a key do not belong together; with such a key a signature would give the primes away.
inline constexpr Status kRsaKeyPartsDisagree{1120};

inline constexpr Status kDsaBadKey{1201};
inline constexpr Status kDsaNoHash{1202};
inline constexpr Status kDsaNoParameters{1203};
inline constexpr Status kDsaNoPrivateKey{1204};
inline constexpr Status kDsaNoSignature{1205};
inline constexpr Status kBadKeySize{1206};

/// The r or s of a DER signature is longer than the key allows.
inline constexpr Status kSignatureValueTooLong{446};

/// A platform engine holds no key, or the key does not fit the platform's format.
inline constexpr Status kNoPlatformKey{-2};
inline constexpr Status kKeyContainerUnavailable{221};

}  // namespace tamble
