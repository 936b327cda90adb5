// How a socket component comes by its NTLM and Negotiate tokens.

#include "framework/base64.h"
#include "net/socket_base.h"

namespace tamble {

Status SocketBase::GetAuthToken(NtlmAuth& exchange, const TokenRequest& request, ByteBufferBase& out) {
  out.Clear();
  ByteBuffer input;
  SecureByteBuffer token;
  TRY(input.AssignString(request.challenge));
  TRY(Base64DecodeInPlace(input));

  Status status =
      request.challenge.empty() ? exchange.SetCredentials(request.scheme, request.user, request.password) : kOk;
  if (status.Ok()) status = exchange.GetToken(token, request.scheme, request.target, input, SecurityContextHandle());
  return status.Ok() ? AppendBase64(out, token) : SetError(status, exchange.ErrorText());
}

}  // namespace tamble
