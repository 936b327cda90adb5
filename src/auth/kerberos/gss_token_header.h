#pragma once

// The 16 bytes that begin a MIC token and a sealed Wrap token (RFC 4121, 4.2.6).

#include <array>

#include "auth/kerberos/gss_context.h"
#include "framework/component.h"

namespace tamble {

inline constexpr size_t kGssHeaderSize = 16;

class GssTokenHeader {
 public:
  /// For this side's next token.
  static GssTokenHeader ForMic(const GssContext& context);
  static GssTokenHeader ForWrap(const GssContext& context);

  /// Take and check the start of a received token. Its sequence number and its direction are not judged.
  Status ReadMic(ByteView token, Component& errors);
  Status ReadWrap(ByteView token, Component& errors);

  /// Follows from the kind of token and from who sent it.
  KeyUsage Usage() const;
  ByteView Bytes() const { return bytes; }

 private:
  static GssTokenHeader For(const GssContext& context, uint16_t id, uint8_t flags);
  uint64_t Field(size_t offset, size_t size) const { return LoadBE(Bytes().subspan(offset, size)); }
  bool HasFlag(uint8_t flag) const;

  std::array<uint8_t, kGssHeaderSize> bytes{};
};

inline constexpr const char* kWrapTooShortText = "Invalid Wrap token: too short";

}  // namespace tamble
