// Posts a text to a URL that asks for a Digest login.

#include "example.h"
#include "net/http/http.h"

using namespace tamble;

namespace {

Status Post(HTTP& http, std::string_view url, std::string_view user, std::string_view text) {
  TRY(http.Reset());
  http.SetAuthScheme(HttpAuthScheme::kDigest);
  TRY(http.User.AssignString(user));
  // Empty if the environment variable is not set; the login is then tried with an empty password.
  TRY(http.Password.AssignString(PasswordFromEnvironment()));
  TRY(http.ContentType.AssignString("text/plain"));
  TRY(http.PostData.AssignString(text));
  // The scheme, the credentials and the body are all in place by now, since this call does the
  // whole exchange, login included.
  TRY(http.Post(url));
  PrintLine({http.TransferredData});
  return kOk;
}

}  // namespace

int main(int count, char** arguments) {
  if (count != 4) return Usage("example_log_in URL USER TEXT");
  const Library library;
  HTTP http;
  return Report(Post(http, arguments[1], arguments[2], arguments[3]), http);
}
