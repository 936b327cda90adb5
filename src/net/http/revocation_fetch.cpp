#include "net/revocation_fetch.h"

#include "net/http/http.h"

namespace tamble {

Status FetchRevocationData(std::string_view url, std::string_view contentType, ByteView body, ByteBuffer& answer) {
  constexpr int32_t kTimeoutSeconds = 10;
  const auto http = MakeUnique<HTTP>();
  TRY(http ? http->Reset() : kOutOfMemory);
  http->UseWinInet = true;
  TRY(http->ApplySystemProxy(true));
  http->FollowRedirects = RedirectPolicy::kAlways;
  http->SetTimeout(kTimeoutSeconds);
  TRY(http->ContentType.AssignString(contentType));
  TRY(http->PostData.Assign(body));
  TRY(body.empty() ? http->Get(url) : http->Post(url));
  answer = std::move(http->TransferredData);
  return kOk;
}

}  // namespace tamble
