#include "auth/token_maker.h"

#include "auth/token_dump.h"

namespace tamble {

Status TokenMaker::StoreLogin(std::string_view account, std::string_view secret) {
  const SplitText parts = SplitAtChar(account, '\\');
  TRY(domain.AssignString(parts.found ? parts.before : ""));
  TRY(user.AssignString(parts.found ? parts.after : account));
  return password.AssignString(secret);
}

Status TokenMaker::SetError(Status code, TextPieces text) {
  errorText.AssignAll(text).Ignore();
  return code;
}

Status TokenMaker::TraceLogin(ByteView input, TextPieces heading) {
  if (input.empty()) trace.Clear();
  TRY(trace.AppendAll(heading));
  return trace.AppendAll({", user=\"", user, "\", domain=\"", domain, "\", password(len)=\"", kTraceMask, '"'});
}

Status TokenMaker::TraceInput(ByteView input) {
  if (input.empty()) return trace.AppendString("Generating negotiate data.\r\n");
  TRY(trace.AppendString("Input token - "));
  NtlmTokenDump(input, TokenOrigin::kPeer, trace);
  return trace.AppendString("Generating authentication data.\r\n");
}

Status TokenMaker::TraceProduct(ByteView token, std::string_view lastLine) {
  if (!token.empty()) {
    TRY(trace.AppendString("Generated token - "));
    NtlmTokenDump(token, TokenOrigin::kOwn, trace);
  }
  return trace.AppendString(lastLine);
}

}  // namespace tamble
