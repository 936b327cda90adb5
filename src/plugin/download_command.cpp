#include "net/http/http.h"
#include "plugin/command.h"

namespace tamble {
namespace {

constexpr int64_t kMaxResultLength = 1024;
constexpr int32_t kIdleTimeoutSeconds = 60;

Status Fetch(HTTP& http, std::string_view url) {
  TRY(http.Reset());
  TRY(http.ApplySystemProxy(true));
  http.MaxTransferredData = kMaxResultLength;
  http.FollowRedirects = RedirectPolicy::kAlways;
  http.SetTimeout(kIdleTimeoutSeconds);
  return http.Get(url);
}

}  // namespace

TAMBLE_COMMAND(Download) {
  const auto url = PopArgument();
  // The start of a longer URL names another resource, whose answer the script would take for the one it asked for.
  if (!IsWhole(url)) return PushError("The URL may have been cut: it fills the whole argument.");
  HTTP http;
  if (Fetch(http, url.Text()).Failed()) return PushError(http.ErrorText());
  PushString(http.GetTransferredData());
  PushString("OK");
}

}  // namespace tamble
