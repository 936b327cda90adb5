#pragma once

#include <cstdint>

namespace tamble {

/// Where a code was given. The numbers of different areas overlap (-1 is both a plain refusal and "the peer has been
/// told"), so a status carries its area beside the number, and two statuses are the same only when both agree.
/// Windows' own codes (Windows Sockets, registry, NTSTATUS, HRESULT, WinINet) are of the system area.
///
/// Within one area a number has one meaning. Where a component gives a number that its area already uses for
/// something else, the component has an area of its own, which callers never see: they see the number alone.
enum class StatusArea : uint8_t {
  kSystem,
  kFramework,
  kXml,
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
  kJson,
  /// The compressor of a stream, and the decompressor, beside the archive components that they serve.
  kDeflate,
  kInflate,
  kArchive,
  /// Key derivation, beside the ciphers.
  kKeyDerivation,
  /// The raw frames of UDPPort, beside the firewall of the sockets.
  kRawFrames,
  /// Verdicts that one part of the library gives another, which answers them itself: they never reach a caller.
  kVerdict,
};

/// The outcome of an operation: 0 for success, else a code that callers and installer scripts may rely on. Callers
/// see only the number (`Code`); inside the library a code is compared together with its area.
/// Each area names its codes in one header, its `*_status.h`; this one holds the framework's, which every area shares.
///
/// A status is one 32-bit value, so that passing and comparing it costs no more than a bare number. Windows leaves
/// bit 29 of its codes to applications: no system error code, HRESULT or NTSTATUS that Windows gives has it set with
/// the two bits above it clear. So a value whose top three bits are 001 is ours, with the area in bits 24 to 28 and
/// the number, sign-extended, in bits 0 to 23; any other value is a system code, held as it is.
class [[nodiscard]] Status {
 public:
  /// The numbers that one of our areas can carry.
  static constexpr int32_t kSmallestCode = -(1 << 23);
  static constexpr int32_t kLargestCode = (1 << 23) - 1;

  constexpr Status() = default;
  /// One of our codes. A named code that does not fit is refused when it is compiled; one computed at run time that
  /// does not fit keeps its number, as a system code.
  constexpr Status(StatusArea area, int32_t code) : value(Pack(area, code)) {}
  /// A code that Windows gave.
  constexpr explicit Status(int32_t code) : value(code) {}

  constexpr bool Ok() const { return value == 0; }
  constexpr bool Failed() const { return value != 0; }
  /// The number that callers see. It takes no branch, so that a code computed from a secret may pass through it.
  constexpr int32_t Code() const {
    const auto bits = static_cast<uint32_t>(value);
    const uint32_t ours = 0U - static_cast<uint32_t>((bits & kTagMask) == kOurTag);
    const auto extended = static_cast<uint32_t>(static_cast<int32_t>(bits << kTagAndAreaBits) >> kTagAndAreaBits);
    return static_cast<int32_t>((extended & ours) | (bits & ~ours));
  }
  constexpr StatusArea Area() const {
    const auto bits = static_cast<uint32_t>(value);
    if ((bits & kTagMask) != kOurTag) return StatusArea::kSystem;
    return static_cast<StatusArea>((bits >> kCodeBits) & kAreaMask);
  }

  /// Says that carrying on after a failure is intended, as when a log line cannot be written.
  constexpr void Ignore() const {}

  friend constexpr bool operator==(Status, Status) = default;

 private:
  static constexpr int kCodeBits = 24;
  /// The tag and the area above the number: shifting them out and back in sign-extends the number.
  static constexpr int kTagAndAreaBits = 32 - kCodeBits;
  static constexpr uint32_t kAreaMask = 0x1F;
  static constexpr uint32_t kTagMask = 0xE0000000;
  static constexpr uint32_t kOurTag = 0x20000000;
  static constexpr uint32_t kCodeMask = (1U << kCodeBits) - 1;

  static constexpr bool Fits(int32_t code) { return code >= kSmallestCode && code <= kLargestCode; }

  // Success is 0 whatever the area, chosen without a branch for the same reason as in Code(). The range check goes
  // the same way for every code that one call site can give.
  static constexpr int32_t Pack(StatusArea area, int32_t code) {
    if (area == StatusArea::kSystem) return code;
    if (!Fits(code)) return CodeTooWide(code);
    const uint32_t failed = 0U - static_cast<uint32_t>(code != 0);
    const uint32_t packed =
        kOurTag | static_cast<uint32_t>(area) << kCodeBits | (static_cast<uint32_t>(code) & kCodeMask);
    return static_cast<int32_t>(packed & failed);
  }

  // Not constexpr: a named code that reaches it does not compile.
  static int32_t CodeTooWide(int32_t code) { return code; }

  int32_t value = 0;
};

static_assert(sizeof(Status) == sizeof(int32_t));
static_assert(static_cast<uint32_t>(StatusArea::kVerdict) <= 0x1F, "the last area must fit in five bits");

inline constexpr Status kOk{StatusArea::kFramework, 0};
/// A refusal that has no code of its own: an unknown Config keyword, bad Base64, a negative position.
inline constexpr Status kFailed{StatusArea::kFramework, -1};
inline constexpr Status kBusy{StatusArea::kFramework, 143};
inline constexpr Status kOutOfMemory{StatusArea::kFramework, 200};
inline constexpr Status kOutOfRange{StatusArea::kFramework, 432};
inline constexpr Status kCharsetConversionFailed{StatusArea::kFramework, 434};
inline constexpr Status kWritePastEnd{StatusArea::kFramework, 508};
inline constexpr Status kNotEnoughData{StatusArea::kFramework, 1080};

inline constexpr Status kCannotOpenForReading{StatusArea::kFramework, 3};
inline constexpr Status kCannotOpenForWriting{StatusArea::kFramework, 4};
inline constexpr Status kFileNotOpen{StatusArea::kFramework, 5};
inline constexpr Status kReadFailed{StatusArea::kFramework, 6};
inline constexpr Status kWriteFailed{StatusArea::kFramework, 7};
inline constexpr Status kSeekFailed{StatusArea::kFramework, 8};
inline constexpr Status kShortRead{StatusArea::kFramework, 10};

}  // namespace tamble

/// Evaluates an expression that gives a Status, and returns a failure to the caller.
#define TRY(...)                                                                       \
  do {                                                                                 \
    if (const ::tamble::Status tried_ = (__VA_ARGS__); tried_.Failed()) return tried_; \
  } while (false)
