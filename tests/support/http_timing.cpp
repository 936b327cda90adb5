// http_timing URL ROUNDS: fetches the URL in turn with our client and with WinINet, each time from scratch and without
// keeping the body. Prints the body's size and the two median times in microseconds. bench/http_get.py runs it.

#include "net/http/http.h"
#include "net/socket_library.h"

#include <wininet.h>

#include <cstdio>

#include "support/stopwatch.h"

namespace tamble {
namespace {

/// Both give the body's size, or -1.
int64_t FetchWithOurs(const char* url) {
  HTTP http;
  if (http.Reset().Failed()) return -1;
  http.MaxTransferredData = 1;
  return http.Get(url).Ok() ? http.BytesTransferred : -1;
}

int64_t FetchWithWinInet(const char* url) {
  static char buffer[65536];
  const HINTERNET session = InternetOpenA("timing", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  const HINTERNET request = InternetOpenUrlA(session, url, "Connection: close\r\n", ~DWORD{0},
                                             INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0);
  int64_t size = request != nullptr ? 0 : -1;
  for (DWORD count = 0; InternetReadFile(request, buffer, sizeof buffer, &count) && count > 0;) size += count;
  InternetCloseHandle(request);
  InternetCloseHandle(session);
  return size;
}

}  // namespace
}  // namespace tamble

int main(int argc, char** argv) {
  using namespace tamble;
  if (argc != 3 || ParseInt(argv[2]) < 1) return 2;
  SocketLibrary::Init(GetModuleHandleA(nullptr));
  Stopwatch ours, peer;
  int64_t size = -1;
  for (int round = ParseInt(argv[2]); round > 0; --round) {
    size = ours.Time([&] { return FetchWithOurs(argv[1]); });
    if (size < 0 || size != peer.Time([&] { return FetchWithWinInet(argv[1]); })) return 1;
  }
  std::printf("%.0f %.0f %.0f\n", static_cast<double>(size), ours.MedianMicroseconds(), peer.MedianMicroseconds());
  return 0;
}
