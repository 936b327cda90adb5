#include "auth/kerberos/kerberos_time.h"

#include <atomic>

#include "framework/date_format.h"

namespace tamble {
namespace {

constexpr std::string_view kPattern = "yyyyMMddHHmmss'Z'";
constexpr int64_t kMicrosecondsPerSecond = kMicrosecondsPerMs * kMsPerSecond;

int64_t NextMicrosecond() {
  static constinit std::atomic<int64_t> last = 0;
  const int64_t now = UtcNowUnixMicroseconds();
  int64_t previous = last;
  int64_t next = 0;
  do {
    // A clock that was set back is followed: running ahead of it would fail the server's test of the skew.
    next = now <= previous && previous - now < kMicrosecondsPerSecond ? previous + 1 : now;
  } while (!last.compare_exchange_weak(previous, next));
  return next;
}

}  // namespace

Status KerberosTimeNow(KerberosTime& now) {
  const int64_t time = NextMicrosecond();
  now.microseconds = static_cast<int32_t>(time % kMicrosecondsPerSecond);
  return FormatDateTime(now.text, kPattern, UnixMsToDateFields(time / kMicrosecondsPerMs));
}

std::optional<int64_t> ParseKerberosTime(std::string_view text) { return ParseDateTime(text, kPattern); }

}  // namespace tamble
