// Fetches a URL over TLS 1.3 and HTTP/2 from a server under a private authority, and presents a client certificate.

#include "example.h"
#include "net/http/http.h"

using namespace tamble;

namespace {

Status ChooseClientCertificate(HTTP& http, std::string_view file) {
  Certificate& own = http.localCertificate;
  const Status status = own.SetStore(AsBytes(file), PasswordFromEnvironment(), "*", StoreType::kAuto, true);
  // The failure happens in the certificate, but Report reads the error text of the HTTP object, so
  // the text is handed over along with the code.
  return status.Ok() ? kOk : http.SetError(status, own.ErrorText());
}

Status Fetch(HTTP& http, std::string_view url, std::string_view authorityFile, std::string_view clientFile) {
  TRY(http.Reset());
  TRY(http.RunConfig("SSLEnabledProtocols=0x3000"));
  TRY(http.SetHTTPVersion("2.0"));
  ByteBuffer trust;
  // The setting is one text of name and value, such as SSLServerCACerts=ca.pem, so it is put
  // together in a buffer first.
  TRY(trust.AssignAll({"SSLServerCACerts=", authorityFile}));
  TRY(http.RunConfig(trust.Text()));
  TRY(ChooseClientCertificate(http, clientFile));
  TRY(http.Get(url));

  std::string_view version;
  // With a second argument RunConfig reads a setting. There is a negotiated version to read only
  // after Get has made the connection.
  TRY(http.RunConfig("SSLNegotiatedVersion", version));
  PrintLine({version, ", HTTP ", http.NegotiatedHTTPVersion});
  PrintLine({http.TransferredData});
  return kOk;
}

}  // namespace

int main(int count, char** arguments) {
  if (count != 4) return Usage("example_secure_fetch URL AUTHORITY_FILE CLIENT_FILE");
  const Library library;
  HTTP http;
  return Report(Fetch(http, arguments[1], arguments[2], arguments[3]), http);
}
