#pragma once

#include "framework/byte_buffer.h"

namespace tamble {

enum class Argon2Type : int32_t { kUnknown = -1, kArgon2d, kArgon2i, kArgon2id };

/// For "Argon2d", "Argon2i" and "Argon2id", without regard to case.
Argon2Type Argon2TypeFromName(std::string_view name);

struct Argon2Parameters {
  Argon2Type type = Argon2Type::kUnknown;
  ByteView password;
  ByteView salt;
  int32_t passes = 0;
  /// In KiB; at least 8 for each lane.
  int32_t memory = 0;
  int32_t lanes = 0;
  /// At least 4.
  int32_t tagLength = 0;
  ByteView secret;
  ByteView associatedData;
};

/// Replaces the contents of `tag` by Argon2 version 1.3 (RFC 9106), which FIPS mode refuses. The parameters may come
/// straight from a file: those that the RFC forbids are kBadKdfParameter, and too much memory is kOutOfMemory.
Status Argon2Derive(const Argon2Parameters& parameters, ByteBufferBase& tag);

}  // namespace tamble
