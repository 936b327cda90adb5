#pragma once

// The identifier octets of ASN.1 elements (X.690, 8.1.2).

#include <cstdint>

namespace tamble::tag {

inline constexpr uint8_t kBoolean = 0x01;
inline constexpr uint8_t kInteger = 0x02;
inline constexpr uint8_t kBitString = 0x03;
inline constexpr uint8_t kOctetString = 0x04;
inline constexpr uint8_t kNull = 0x05;
inline constexpr uint8_t kOid = 0x06;
inline constexpr uint8_t kEnumerated = 0x0A;
inline constexpr uint8_t kUtf8String = 0x0C;
inline constexpr uint8_t kPrintableString = 0x13;
inline constexpr uint8_t kIa5String = 0x16;
inline constexpr uint8_t kUtcTime = 0x17;
inline constexpr uint8_t kGeneralizedTime = 0x18;
inline constexpr uint8_t kGeneralString = 0x1B;
inline constexpr uint8_t kBmpString = 0x1E;
inline constexpr uint8_t kSequence = 0x30;
inline constexpr uint8_t kSet = 0x31;

inline constexpr uint8_t kNumberMask = 0x1F;
inline constexpr uint8_t kConstructed = 0x20;
inline constexpr uint8_t kApplicationClass = 0x40;
inline constexpr uint8_t kContextClass = 0x80;

/// [number], holding other elements.
constexpr uint8_t Explicit(uint8_t number) { return kContextClass | kConstructed | number; }
/// [number], in place of the tag of a primitive type.
constexpr uint8_t Implicit(uint8_t number) { return kContextClass | number; }
/// [APPLICATION number], holding other elements.
constexpr uint8_t Application(uint8_t number) { return kApplicationClass | kConstructed | number; }

}  // namespace tamble::tag
