#pragma once

#include <array>
#include <string_view>

// The safe primes of finite-field Diffie-Hellman, as hexadecimal texts for BigInt::ParseDigits. A prime has four times
// as many bits as its text has digits, and each table runs from the smallest to the largest.

namespace tamble {

/// The MODP groups of RFC 2409 (6.2) and RFC 3526: 1024, 1536, 2048, 3072, 4096, 6144 and 8192 bits.
extern const std::array<std::string_view, 7> DhGroupPrimes;

/// The groups of RFC 7919: 2048, 3072, 4096, 6144 and 8192 bits.
extern const std::array<std::string_view, 5> FfdheGroupPrimes;

/// The 512-bit prime of the export cipher suites.
extern const std::string_view DhExportPrime;

}  // namespace tamble
