#pragma once

// The layout of NTLM messages (MS-NLMP, 2.2): a fixed part of little-endian numbers and descriptors, and behind it the
// payload that the descriptors point to.

#include "framework/byte_stream.h"

namespace tamble::ntlm {

inline constexpr std::string_view kSignature{"NTLMSSP\0", 8};

enum class MessageType : uint32_t { kNegotiate = 1, kChallenge = 2, kAuthenticate = 3 };

// Flags.
inline constexpr uint32_t kUnicode = 0x1;
inline constexpr uint32_t kOem = 0x2;
inline constexpr uint32_t kRequestTarget = 0x4;
inline constexpr uint32_t kNtlm = 0x200;
inline constexpr uint32_t kDomainSupplied = 0x1000;
inline constexpr uint32_t kLocalCall = 0x4000;
inline constexpr uint32_t kAlwaysSign = 0x8000;
inline constexpr uint32_t kExtendedSessionSecurity = 0x80000;
inline constexpr uint32_t kTargetInfo = 0x800000;
inline constexpr uint32_t kVersion = 0x2000000;
inline constexpr uint32_t k128Bit = 0x20000000;
inline constexpr uint32_t k56Bit = 0x80000000;

inline constexpr size_t kChallengeSize = 8;
inline constexpr size_t kVersionSize = 8;
inline constexpr size_t kDescriptorSize = 8;
inline constexpr size_t kTypeOffset = kSignature.size();

// Where the members of each fixed part begin. The version is the last.

struct NegotiateLayout {
  static constexpr size_t kFlags = 12, kDomain = 16, kWorkstation = 24, kVersion = 32;
};
struct ChallengeLayout {
  static constexpr size_t kTargetName = 12, kFlags = 20, kChallenge = 24, kReserved = 32, kTargetInfo = 40,
                          kVersion = 48;
};
struct AuthenticateLayout {
  static constexpr size_t kLmResponse = 12, kNtResponse = 20, kDomain = 28, kUser = 36, kWorkstation = 44,
                          kSessionKey = 52, kFlags = 60, kVersion = 64;
};

/// Reads a message by offsets. Whatever lies past its end is kNotEnoughData.
class MessageReader {
 public:
  explicit MessageReader(ByteView bytes) : message(bytes) {}

  size_t Length() const { return message.Length(); }
  bool HasSignature() const { return AsText(message.View()).starts_with(kSignature); }
  bool IsOfType(MessageType type) const;
  bool Has(size_t offset, size_t count) const { return message.CheckRange(offset, count).Ok(); }

  Status ReadBytes(size_t offset, size_t count, ByteView& bytes) const;
  Status ReadUInt32(size_t offset, uint32_t& value) const;
  /// The payload of the descriptor at `offset`.
  Status ReadField(size_t offset, ByteView& payload) const;
  /// Where the first payload of those descriptors begins, which is where the fixed part ends.
  size_t PayloadStart(std::initializer_list<size_t> descriptors) const;

 private:
  struct Descriptor {
    uint16_t length = 0;
    uint32_t start = 0;
  };
  Status ReadDescriptor(size_t offset, Descriptor& descriptor) const;

  ByteReader message;
};

/// Writes a message into someone else's buffer.
class MessageWriter {
 public:
  explicit MessageWriter(ByteBufferBase& message) : message(message) {}

  /// Replaces the contents with a fixed part whose descriptors are all zero.
  Status Start(MessageType type, size_t flagsOffset, uint32_t flags, size_t versionOffset);
  /// Appends a payload, and fills the descriptor at `offset` unless it is empty. kOutOfRange when it is too long.
  Status SetPayloadField(size_t offset, ByteView payload);

 private:
  Status WriteUIntAt(size_t offset, uint64_t value, size_t width);

  ByteBufferBase& message;
};

/// One entry of a Challenge's target information.
struct TargetInfoPair {
  static constexpr uint16_t kEnd = 0;
  static constexpr uint16_t kChannelBindings = 10;

  Status Read(ByteReader& in);
  Status Write(ByteStream& out) const;

  uint16_t id = kEnd;
  ByteView value;
};

}  // namespace tamble::ntlm
