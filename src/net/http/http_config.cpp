#include "framework/setting.h"
#include "net/http/http.h"

namespace tamble {
namespace {

Status ResetTransferredData(HTTP& http, const ConfigRequest& request, ByteBuffer& /*result*/) {
  if (request.query) http.TransferredData.Clear();
  return kOk;
}

Status RecordRequest(HTTP& http, std::string_view value) {
  http.recordRequest = EqualsIgnoreCase(value, "on");
  return kOk;
}

int32_t TransferredDataLimit(const HTTP& http) { return static_cast<int32_t>(http.MaxTransferredData); }

std::string_view LocalFileName(const HTTP& http) { return http.LocalFile.NarrowForm().Text(); }

Status SetKerberosToken(HTTP& http, const ConfigRequest& request, ByteBuffer& /*result*/) {
  if (request.query) return kOk;
  http.AuthScheme = HttpAuthScheme::kProprietary;
  return http.Authorization.AssignAll({"Negotiate ", request.value});
}

Status PassToKerberos(HTTP& http, const ConfigRequest& request, ByteBuffer& result) {
  return http.FromKerberos(http.kerberos.Config(request, result));
}

/// A ticket with a PAC seldom fits a datagram.
Status SetKerberosIncludePAC(HTTP& http, bool include) {
  http.UseInternalKerberos = true;
  TRY(http.FromKerberos(http.kerberos.SetUseTCP(true)));
  http.kerberos.includePac = include;
  return kOk;
}

constexpr Setting<HTTP> kSettings[] = {
    // The last request and its answer.
    Text<&HTTP::TransferredData, kReadOnly>("TransferredData"),
    {"ResetTransferredData", ResetTransferredData},
    Text<&HTTP::TransferredHeaders, kReadOnly>("TransferredHeaders"),
    Text<&HTTP::StatusLine, kReadOnly>("StatusLine"),
    Number<&HTTP::StatusCode, kReadOnly>("StatusCode"),
    Number<&HTTP::BytesTransferred, kReadOnly>("BytesTransferred"),
    Text<&HTTP::NegotiatedHTTPVersion, kReadOnly>("NegotiatedHTTPVersion"),
    Text<&HTTP::TransferredRequest, RecordRequest>("TransferredRequest"),
    Text<&HTTP::SentHeaders, kReadOnly>("SentHeaders"),

    // The request's head.
    Text<&HTTP::HTTPVersion, &HTTP::SetHTTPVersion>("HTTPVersion"),
    Flag<&HTTP::HTTPMethodOverride>("HTTPMethodOverride"),
    Flag<&HTTP::AbsoluteURI>("AbsoluteURI"),
    Flag<&HTTP::EncodeURL>("EncodeURL"),
    Flag<&HTTP::EncodeRedirectLocation>("EncodeRedirectLocation"),
    Flag<&HTTP::EncodeQueryString>("EncodeQueryString"),
    NumericFlag<&HTTP::UseIDNs>("UseIDNs"),
    Text<&HTTP::UserAgent, &HTTP::SetUserAgent>("UserAgent"),
    Text<&HTTP::AcceptEncoding>("AcceptEncoding"),
    NumericFlag<&HTTP::AllowHTTPCompression>("AllowHTTPCompression"),
    Text<&HTTP::IfModifiedSince>("IfModifiedSince"),
    Text<&HTTP::OtherHeaders>("OtherHeaders"),
    Text<&HTTP::HttpCookies>("HttpCookies"),
    Flag<&HTTP::DontClearCookiesOnUrlChange>("DontClearCookiesOnUrlChange"),
    Flag<&HTTP::KeepAlive>("KeepAlive"),

    // The two bodies.
    Flag<&HTTP::UseChunkedEncoding>("UseChunkedEncoding"),
    Number<&HTTP::ChunkSize>("ChunkSize"),
    NumericFlag<&HTTP::CompressHTTPRequest>("CompressHTTPRequest"),
    Number<TransferredDataLimit, &HTTP::MaxTransferredData>("MaxTransferredData"),
    Number<TransferredDataLimit, &HTTP::MaxTransferredData>("TransferredDataLimit"),
    Number<&HTTP::MaxLineLength, &HTTP::SetMaxLineLength>("MaxLineLength"),
    Text<LocalFileName, &HTTP::SetLocalFile>("LocalFile"),
    Flag<&HTTP::Append>("Append"),
    Number<&HTTP::CreateLocalFileAttributes>("CreateLocalFileAttributes"),

    // Redirects.
    Number<&HTTP::FollowRedirects>("FollowRedirects"),
    Number<&HTTP::MaxRedirectAttempts, &HTTP::SetMaxRedirectAttempts>("MaxRedirectAttempts"),
    Flag<&HTTP::AllowIdenticalRedirectURL>("AllowIdenticalRedirectURL"),
    NumericFlag<&HTTP::GetOn302Redirect>("GetOn302Redirect"),

    // Authentication.
    Text<&HTTP::Authorization, &HTTP::SetAuthorization>("Authorization"),
    Flag<&HTTP::PostDataAfterNegotiate>("PostDataAfterNegotiate"),
    NumericFlag<&HTTP::ReuseDigest>("ReuseDigest"),
    {"KerberosToken", SetKerberosToken},
    NumericFlag<&HTTP::UseInternalKerberos>("UseInternalKerberos"),
    {"KerberosKeytabFile", PassToKerberos},
    Text<&HTTP::KerberosKDC>("KerberosKDC"),
    Number<kMember<&HTTP::kerberos, &Kerberos::maxAuthRetryCount>>("KerberosMaxAuthRetryCount"),
    Flag<kMember<&HTTP::kerberos, &Kerberos::includePac>, SetKerberosIncludePAC>("KerberosIncludePAC"),

    // The proxy.
    Text<&HTTP::ProxyServer>("ProxyServer"),
    Number<&HTTP::ProxyPort>("ProxyPort"),
    Number<&HTTP::ProxyAuthScheme, &HTTP::SetProxyAuthScheme>("ProxyAuthScheme"),
    Text<&HTTP::ProxyUser, &HTTP::SetProxyUser>("ProxyUser"),
    Text<&HTTP::ProxyPassword, &HTTP::SetProxyPassword>("ProxyPassword"),
    Text<&HTTP::ProxyAuthorization>("ProxyAuthorization"),
    Flag<&HTTP::FallBackToHTTPProxy>("FallBackToHTTPProxy"),
    Flag<&HTTP::UseProxyAutoConfigURL>("UseProxyAutoConfigURL"),

    // HTTP/2.
    Flag<&HTTP::AllowHTTPFallback, &HTTP::SetAllowHTTPFallback>("AllowHTTPFallback"),
    Text<&HTTP::HTTP2HeadersWithoutIndexing>("HTTP2HeadersWithoutIndexing"),
    Number<&HTTP::HTTP2LocalWindowSize>("HTTP2LocalWindowSize"),
    Number<&HTTP::HTTP2KeepaliveInterval>("HTTP2KeepaliveInterval"),

    // WinINet.
    Flag<&HTTP::UseWinInet>("UseWinInet"),
    Flag<&HTTP::UseWinInetCookies>("UseWinInetCookies"),
    Flag<&HTTP::ReadContentLength>("ReadContentLength"),
    Flag<&HTTP::UsePlatformHTTPClient>("UsePlatformHTTPClient"),

    // Events and waiting.
    Flag<&HTTP::AlwaysFireStartTransfer>("AlwaysFireStartTransfer"),
    Flag<&HTTP::DebugTrace>("DebugTrace"),
    Flag<&HTTP::InterruptImmediately>("InterruptImmediately"),
    NumericFlag<&HTTP::SingleLineMode>("SingleLineMode"),
};

}  // namespace

Status HTTP::Config(const ConfigRequest& request, ByteBuffer& result) {
  if (const auto* setting = FindSetting(kSettings, request)) return setting->apply(*this, request, result);
  return Quillpost::Config(request, result);
}

}  // namespace tamble
