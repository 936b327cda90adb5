// How a socket component comes by its NTLM and Negotiate tokens.

#include "net/socket_base.h"

namespace tamble {

Status SocketBase::GetAuthToken(NtlmAuth& exchange, const TokenRequest& request, ByteBufferBase& out) {
  out.Clear();
  ByteBuffer input;
  SecureByteBuffer token;
  TRY(input.AssignString(request.challenge));
  TRY(input.Base64DecodeInPlace());

  Status status =
      request.challenge.empty() ? exchange.SetCredentials(request.scheme, request.user, request.password) : kOk;
  if (status.Ok()) status = exchange.GetToken(token, request.scheme, request.target, input, SecurityContextHandle());
  return status.Ok() ? out.AppendBase64(token) : SetError(status, exchange.ErrorText());
}

}  // namespace tamble
