#pragma once

// The outcomes of verifying a certificate, and the flags that steer it.

#include <string_view>

#include "framework/status.h"

namespace tamble {

inline constexpr Status kPlatformChainFailed{StatusArea::kVerify, 274};
/// A chain that cannot be built or checked, a wrong host name, or an OCSP answer other than "good".
inline constexpr Status kCertificateRefused{StatusArea::kVerify, 275};
/// A certificate that a CRL revokes, or whose revocation had to be checked and could not be.
inline constexpr Status kRevocationCheckFailed{StatusArea::kVerify, 280};
inline constexpr Status kBadServerName{StatusArea::kVerify, 285};
inline constexpr Status kUnsupportedIssuerKey{StatusArea::kVerify, 508};

constexpr Status PolicyStatus(uint32_t code) { return Status(static_cast<int32_t>(code)); }

// Verdicts of the Windows chain policy, which our own verifier gives too.
inline constexpr Status kCertificateExpired = PolicyStatus(0x800B0101);
inline constexpr Status kUntrustedRoot = PolicyStatus(0x800B0109);
inline constexpr Status kIncompleteChain = PolicyStatus(0x800B010A);
inline constexpr Status kRevocationNotChecked = PolicyStatus(0x800B010E);
inline constexpr Status kHostNameMismatch = PolicyStatus(0x800B010F);
/// An extended key usage of the chain that does not allow the peer's role.
inline constexpr Status kWrongUsage = PolicyStatus(0x800B0110);
/// A name that a CA of the chain may not certify.
inline constexpr Status kNameNotPermitted = PolicyStatus(0x800B0114);
inline constexpr Status kBadBasicConstraints = PolicyStatus(0x80096019);

/// The sentence for a verdict of the chain policy.
std::string_view PolicyStatusText(Status status);

// Bits of a chain's status, with the values that Windows gives them. A good chain has none.
inline constexpr uint32_t kChainNotTimeValid = 0x1;
inline constexpr uint32_t kChainUntrusted = 0x20;

// Bits of SSLSecurityFlags.
inline constexpr uint32_t kIgnoreValidity = 0x1;
inline constexpr uint32_t kAllowUnknownCa = 0x10;
inline constexpr uint32_t kIgnoreHostName = 0x80000000;

}  // namespace tamble
