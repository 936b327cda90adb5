// The request line and the header lines.

#include "net/header_lines.h"
#include "net/http/http.h"

namespace tamble {
namespace {

/// Writes nothing for an empty value.
Status AppendHeader(std::string_view start, const ByteBufferBase& value, ByteBufferBase& out) {
  return value.IsEmpty() ? kOk : out.AppendAll({start, value, "\r\n"});
}

}  // namespace

bool HTTP::UsesMethodOverride() const { return HTTPMethodOverride && !HTTPVersion.Equals("2.0"); }

Status HTTP::BuildRequestLine(ByteBufferBase& out) const {
  TRY(out.AppendAll({UsesMethodOverride() ? "POST" : currentMethod.Text(), ' '}));
  // Deliberately also inside a tunnel that was not asked for by name.
  const bool isForProxy = route != Route::kDirect && ProxySSL != ProxySslMode::kTunnel;
  TRY(isForProxy || AbsoluteURI ? AppendAbsoluteUrl(out) : out.AppendBuffer(URLPath));
  TRY(out.AppendAll({" HTTP/", NegotiatedHTTPVersion, "\r\n"}));
  return UsesMethodOverride() ? AppendHeader("X-HTTP-Method-Override: ", currentMethod, out) : kOk;
}

Status HTTP::BuildRequestHeaders(ByteBufferBase& out) {
  if (!AbsoluteURI && !OtherHeaders.StartsWith("Host:")) {
    TRY(out.AppendString("Host: "));
    TRY(AppendAuthority(out));
    TRY(out.AppendString("\r\n"));
  }
  if (!credentialsWithheld || !HasCallersAuthorization()) TRY(AppendHeader("Authorization: ", Authorization, out));
  if (route == Route::kPlainProxy) TRY(AppendHeader("Proxy-Authorization: ", ProxyAuthorization, out));
  TRY(AppendHeader("Accept: ", Accept, out));
  if (AllowHTTPCompression) TRY(AppendHeader("Accept-Encoding: ", AcceptEncoding, out));
  TRY(AppendHeader("From: ", From, out));
  TRY(AppendHeader("User-Agent: ", UserAgent, out));
  TRY(AppendHeader("If-Modified-Since: ", IfModifiedSince, out));
  TRY(AppendHeader("Referer: ", Referer, out));
  TRY(AppendHeader("Pragma: ", Pragma, out));
  TRY(AppendHeader("Range: bytes=", Range, out));
  TRY(AppendCookieHeader(out));
  if (!KeepAlive) TRY(out.AppendString("Connection: close\r\n"));
  if (KeepAlive && HTTPVersion.Equals("1.0")) TRY(out.AppendString("Connection: Keep-Alive\r\n"));
  TRY(AppendOtherHeaders(out));
  return HasRequestBody(run.action) ? AppendBodyHeaders(out) : kOk;
}

Status HTTP::AppendCookieHeader(ByteBufferBase& out) {
  SecureByteBuffer value = std::exchange(HttpCookies, {});
  if (value.IsEmpty()) TRY(Cookies.AppendHeaderValue(*this, value));
  return AppendHeader("Cookie: ", value, out);
}

/// Only the caller's fields may ask for an upgrade.
Status HTTP::AppendOtherHeaders(ByteBufferBase& out) {
  exchange.upgradesAsked.Clear();
  OtherHeaders.Truncate(TrimmedBack(OtherHeaders.Text(), "\r\n").size());
  if (OtherHeaders.IsEmpty()) return kOk;
  TRY(OtherHeaders.AppendString("\r\n"));
  return AppendCallersFields(OtherHeaders.Text(), out, &exchange.upgradesAsked);
}

Status HTTP::AppendCallersFields(std::string_view lines, ByteBufferBase& out, ByteBufferBase* upgradesAsked) const {
  while (!lines.empty()) {
    const std::string_view field = TakeHeaderField(lines);
    const bool isCredential = IsHeaderNamed(field, "Authorization") || IsHeaderNamed(field, "Cookie");
    if (!credentialsWithheld || !isCredential) TRY(out.AppendString(field));
    if (upgradesAsked != nullptr && IsHeaderNamed(field, "Upgrade")) {
      TRY(upgradesAsked->AppendAll({SplitAtChar(field, ':').after, ","}));
    }
  }
  return kOk;
}

Status HTTP::AppendBodyHeaders(ByteBufferBase& out) const {
  TRY(AppendHeader("Content-Type: ", ContentType, out));
  if (exchange.bodyHeldBack) return out.AppendString("Content-Length: 0\r\n");
  if (CompressHTTPRequest) TRY(out.AppendString("Content-encoding: gzip\r\n"));
  if (UseChunkedEncoding) return out.AppendString("Transfer-Encoding: chunked\r\n");
  return out.AppendAll({"Content-Length: ", body.Length(), "\r\n"});
}

}  // namespace tamble
