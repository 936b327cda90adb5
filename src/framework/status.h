#pragma once

#include <cstdint>

namespace tamble {

/// Where a code was given. The numbers of different areas overlap (-1 is both a plain refusal and "the peer has been
/// told"), so a status carries its area beside the number, and two statuses are the same only when both agree.
/// Windows' own codes (Windows Sockets, registry, NTSTATUS, HRESULT, WinINet) are of the system area.
enum class StatusArea : uint8_t {
  kSystem,
  kFramework,
  kXmlJson,
  kNetwork,
  kCrypto,
  kAuth,
  kKerberos,
  kEllipticCurves,
  kHttp,
  kPublicKey,
  kCertificates,
  kVerify,
  kTls,
};

/// The outcome of an operation: 0 for success, else a code that callers and installer scripts may rely on. Callers
/// see only the number (`Code`); inside the library a code is compared together with its area.
/// Each area names its codes in one header; the ones below are shared by all.
class [[nodiscard]] Status {
 public:
  constexpr Status() = default;
  constexpr Status(StatusArea area, int32_t code) : code(code), area(code == 0 ? StatusArea::kSystem : area) {}
  /// A code that Windows gave.
  constexpr explicit Status(int32_t code) : code(code) {}

  constexpr bool Ok() const { return code == 0; }
  constexpr bool Failed() const { return code != 0; }
  constexpr int32_t Code() const { return code; }
  constexpr StatusArea Area() const { return area; }

  /// Says that carrying on after a failure is intended, as when a log line cannot be written.
  constexpr void Ignore() const {}

  friend constexpr bool operator==(Status, Status) = default;

 private:
  int32_t code = 0;
  StatusArea area = StatusArea::kSystem;
};

static_assert(sizeof(Status) <= sizeof(int64_t));

inline constexpr Status kOk{StatusArea::kFramework, 0};
/// A refusal that has no code of its own: an unknown Config keyword, bad Base64, a negative position.
inline constexpr Status kFailed{StatusArea::kFramework, -1};
inline constexpr Status kBusy{StatusArea::kFramework, 143};
inline constexpr Status kOutOfMemory{StatusArea::kFramework, 200};
inline constexpr Status kOutOfRange{StatusArea::kFramework, 432};
inline constexpr Status kCharsetConversionFailed{StatusArea::kFramework, 434};
inline constexpr Status kWritePastEnd{StatusArea::kFramework, 508};
inline constexpr Status kNotEnoughData{StatusArea::kFramework, 1080};

}  // namespace tamble

/// Evaluates an expression that gives a Status, and returns a failure to the caller.
#define TRY(...)                                                                       \
  do {                                                                                 \
    if (const ::tamble::Status tried_ = (__VA_ARGS__); tried_.Failed()) return tried_; \
  } while (false)
