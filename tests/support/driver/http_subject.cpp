#include "support/driver/http_subject.h"

#include "support/driver/socket_commands.h"

namespace tamble::driver {
namespace {

constexpr size_t kMostAtOnce = 5000;

}  // namespace

int32_t MemoryStream::Read(MutableByteView buffer) {
  if (closeCount > 0) return -1;
  const size_t count =
      contents.copy(reinterpret_cast<char*>(buffer.data()), std::min(buffer.size(), kMostAtOnce), position);
  position += count;
  return static_cast<int32_t>(count);
}

int32_t MemoryStream::Write(ByteView bytes) {
  if (refusesWrites || closeCount > 0) return -1;
  const std::string_view taken = AsText(bytes).substr(0, kMostAtOnce);
  contents += taken;
  return static_cast<int32_t>(taken.size());
}

void HttpEventLog::OnServerCertificate(ByteView encoded, Text name, Text issuer, Text status, bool& accept) {
  subject.Event("certificate", {encoded, name, issuer, status, int{accept}});
  if (certificateVerdict >= 0) accept = certificateVerdict != 0;
}

Status HttpEventLog::OnHeader(Text field, Text value) {
  subject.Event("header", {field, value});
  return kOk;
}

void HttpEventLog::OnSetCookie(const Cookie& cookie) {
  subject.Event("cookie", {cookie.name, cookie.value, cookie.expires, cookie.domain, cookie.path, int{cookie.secure}});
}

void HttpEventLog::OnRedirect(Text location, bool& accept) {
  subject.Event("redirect", {location, int{accept}});
  if (redirectVerdict >= 0) accept = redirectVerdict != 0;
}

void HttpEventLog::OnTransfer(TransferDirection direction, int64_t count, int32_t percent, Text text) {
  subject.Event("transfer", {static_cast<int>(direction), count, percent, text});
}

HttpSubject::HttpSubject() : Subject(static_cast<Component&>(*this)) {
  Reset().Ignore();
  SetTimeout(20);
  eventSink = &eventLog;
}

namespace {

using Http = HttpSubject;

template <HttpAction kAction>
Status RunAt(Http& http, Call& call) {
  TRY(http.SetURL(call.Text(0)));
  return http.DoAction(kAction);
}

/// set(name, value): a text property that has no Config keyword.
Status SetProperty(Http& http, Call& call) {
  const std::map<std::string_view, ByteBufferBase*> properties = {
      {"Accept", &http.Accept},     {"ContentType", &http.ContentType},
      {"From", &http.From},         {"HTTPMethod", &http.HTTPMethod},
      {"Password", &http.Password}, {"PostData", &http.PostData},
      {"Pragma", &http.Pragma},     {"Range", &http.Range},
      {"Referer", &http.Referer},   {"User", &http.User},
  };
  const auto found = properties.find(call.Text(0));
  return found == properties.end() ? kBadRequest : found->second->AssignString(call.Text(1));
}

/// upload_stream(contents, the size that it claims).
void SetUploadStream(Http& http, Call& call) {
  http.upload = {};
  http.upload.contents = call.Text(0);
  http.upload.claimedSize = call.Number(1);
  http.UploadStream = &http.upload;
}

/// download_stream(whether it refuses writes).
void SetDownloadStream(Http& http, Call& call) {
  http.download = {};
  http.download.refusesWrites = call.Flag(0);
  http.DownloadStream = &http.download;
}

/// break_connection(code, text): closes as the levels below do after a failure.
Status BreakConnection(Http& http, Call& call) {
  http.SetErrorText(call.Text(1));
  return http.CloseConnection(Status(call.Number(0)));
}

const Kind<Http> kHttp(
    "http",
    {
        {"get", [](Http& http, Call& call) { return http.Get(call.Text(0)); }},
        {"post", [](Http& http, Call& call) { return http.Post(call.Text(0)); }},
        {"head", RunAt<HttpAction::kHead>},
        {"put", RunAt<HttpAction::kPut>},
        {"delete", RunAt<HttpAction::kDelete>},
        {"patch", RunAt<HttpAction::kPatch>},
        {"set_url", [](Http& http, Call& call) { return http.SetURL(call.Text(0)); }},
        {"do_action", [](Http& http, Call& call) { return http.DoAction(HttpAction(call.Number(0))); }},
        {"break_connection", BreakConnection},
        {"reset_transfer", [](Http& http, Call&) { return http.DoAction(HttpAction::kReset); }},
        {"interrupt", [](Http& http, Call&) { return http.Interrupt(); }},
        {"body", [](Http& http, Call& call) { return call.Reply({http.TransferredData}); }},
        {"header", [](Http& http, Call& call) { return call.Reply({http.ResponseHeaders.ValueOf(call.Text(0))}); }},

        {"set", SetProperty},
        {"set_auth_scheme", [](Http& http, Call& call) { http.SetAuthScheme(HttpAuthScheme(call.Number(0))); }},
        {"set_kdc_port", [](Http& http, Call& call) { return http.kerberos.SetRemotePort(call.Number(0)); }},
        {"set_proxy_ssl", [](Http& http, Call& call) { http.ProxySSL = ProxySslMode(call.Number(0)); }},
        {"apply_system_proxy", [](Http& http, Call& call) { return http.ApplySystemProxy(call.Flag(0)); }},
        {"attach_file", [](Http& http, Call& call) { http.AttachedFile = FileName::Narrow(call.Text(0)); }},
        {"upload_stream", SetUploadStream},
        {"upload_closes", [](Http& http, Call& call) { return call.Reply({http.upload.closeCount}); }},
        {"download_stream", SetDownloadStream},
        {"downloaded",
         [](Http& http, Call& call) {
           return call.Reply({AsBytes(http.download.contents), http.download.closeCount});
         }},

        {"answer_redirects", [](Http& http, Call& call) { http.eventLog.redirectVerdict = call.Number(0); }},
        {"answer_certificates", [](Http& http, Call& call) { http.eventLog.certificateVerdict = call.Number(0); }},
        {"drop_sink", [](Http& http, Call&) { http.eventSink = nullptr; }},
    },
    SocketCommands<Http>());

}  // namespace
}  // namespace tamble::driver
