// Downloads a URL into a file, and tells of each redirect on the way.

#include "example.h"
#include "net/http/http.h"

using namespace tamble;

namespace {

struct RedirectPrinter final : HttpEventSink {
  void OnRedirect(std::string_view location, bool& /*accept*/) override { PrintLine({"redirected to ", location}); }
};

Status Fetch(HTTP& http, HttpEventSink& events, std::string_view url, std::string_view file) {
  TRY(http.Reset());
  TRY(http.ApplySystemProxy(true));
  // The component holds only a pointer, so the sink must outlive the transfer. In main it is
  // declared before the HTTP object and therefore ends after it.
  http.eventSink = &events;
  http.FollowRedirects = RedirectPolicy::kSameScheme;
  http.SetLocalFile(file);
  TRY(http.Get(url));
  PrintLine({http.StatusCode, ' ', http.ResponseHeaders.ValueOf("Content-Type")});
  return kOk;
}

}  // namespace

int main(int count, char** arguments) {
  if (count != 3) return Usage("example_fetch URL FILE");
  const Library library;
  RedirectPrinter events;
  HTTP http;
  // Fetch is an argument, so it has finished before Report reads the error text from the same
  // object.
  return Report(Fetch(http, events, arguments[1], arguments[2]), http);
}
