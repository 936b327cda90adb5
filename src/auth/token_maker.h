#pragma once

#include "framework/byte_buffer.h"

namespace tamble {

/// What the makers of NTLM and Negotiate tokens share: a login, the text of the last failure, and a trace.
class TokenMaker {
 public:
  std::string_view ErrorText() const { return errorText.Text(); }
  /// The steps of the present exchange. It is fit for a log: whatever would give the password away is masked.
  std::string_view TraceText() const { return trace.Text(); }

 protected:
  /// What stands before the first backslash of `account` is the domain.
  Status StoreLogin(std::string_view account, std::string_view secret);
  Status SetError(Status code, TextPieces text);

  // The trace of one step, in this order.

  /// Starts afresh when there is no input. `heading` is what comes before the login among the parameters.
  Status TraceLogin(ByteView input, TextPieces heading);
  Status TraceInput(ByteView input);
  Status TraceProduct(ByteView token, std::string_view lastLine);

  ByteBuffer20 user;
  ByteBuffer20 domain;
  SecureByteBuffer password;
  ByteBuffer20 errorText;
  ByteBuffer20 trace;
};

}  // namespace tamble
