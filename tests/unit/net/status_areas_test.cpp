#include "framework/status.h"
#include "net/http_status.h"
#include "net/net_status.h"
#include "tls/tls_status.h"

#include "support/test.h"

namespace tamble {
namespace {

TEST_CASE("codes of different areas that share a number are told apart, and keep their number") {
  struct Pair {
    Status lower, upper;
    int32_t number;
  } kPairs[] = {
      {kFailed, kTlsFatalAlertSent, -1},
      {kPeerDisconnected, kTlsHandshakeFailed, 276},
      {kInvalidSocketSetting, kTlsInvalidSetting, 202},
      {kNotConnected, kHttpNoResponse, 10057},
  };
  for (const Pair& pair : kPairs) {
    INFO(pair.number);
    CHECK_NE(pair.lower, pair.upper);
    CHECK_EQ(pair.lower.Code(), pair.number);
    CHECK_EQ(pair.upper.Code(), pair.number);
  }
  // The Windows Sockets codes that TLS passes on are the ones that Windows gives.
  CHECK_EQ(kTlsWouldBlock, Status(10035));
  CHECK_EQ(kTlsWouldBlock, kWouldBlock);
  CHECK_EQ(kTlsNotConnected, kNotConnected);
}

}  // namespace
}  // namespace tamble
