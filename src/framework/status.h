#pragma once

#include <cstdint>

namespace tamble {

/// The outcome of an operation: 0 for success, else a code that callers and installer scripts may rely on.
/// Each area names its codes in one header; the ones below are shared by all.
class [[nodiscard]] Status {
 public:
  constexpr Status() = default;
  constexpr explicit Status(int32_t code) : code(code) {}

  constexpr bool Ok() const { return code == 0; }
  constexpr bool Failed() const { return code != 0; }
  constexpr int32_t Code() const { return code; }

  /// Says that carrying on after a failure is intended, as when a log line cannot be written.
  constexpr void Ignore() const {}

  friend constexpr bool operator==(Status, Status) = default;

 private:
  int32_t code = 0;
};

inline constexpr Status kOk{0};
/// A refusal that has no code of its own: an unknown Config keyword, bad Base64, a negative position.
inline constexpr Status kFailed{-1};
inline constexpr Status kBusy{143};
inline constexpr Status kOutOfMemory{200};
inline constexpr Status kOutOfRange{432};
inline constexpr Status kCharsetConversionFailed{434};
inline constexpr Status kWritePastEnd{508};
inline constexpr Status kNotEnoughData{1080};

}  // namespace tamble

/// Evaluates an expression that gives a Status, and returns a failure to the caller.
#define TRY(...)                                                                       \
  do {                                                                                 \
    if (const ::tamble::Status tried_ = (__VA_ARGS__); tried_.Failed()) return tried_; \
  } while (false)
