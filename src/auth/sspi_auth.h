#pragma once

#include <optional>

#include "auth/auth_status.h"
#include "auth/token_maker.h"
#include "crypto/platform/security_api.h"

namespace tamble {

/// The client's tokens from one of the system's security packages. Every failure has an error text.
class SspiAuth : public TokenMaker {
 public:
  SspiAuth() = default;
  SspiAuth(const SspiAuth&) = delete;
  SspiAuth& operator=(const SspiAuth&) = delete;
  ~SspiAuth() { Reset(); }

  /// Gives the handles back and forgets the password.
  void Reset();
  /// Starts an exchange with "NTLM", "Negotiate" or "Kerberos". The texts are UTF-8, or else ANSI. Without a user and
  /// a password, the login is that of the logged-on user.
  Status SetCredentials(std::string_view package, std::string_view account, std::string_view secret);
  /// The first token when there is no input, else the next one; `out` may stay empty. With `extendedProtection`, a
  /// next token is bound to the Schannel connection `tlsContext`, if there is one. `scheme` is only traced.
  Status GetToken(ByteBufferBase& out, std::string_view scheme, std::string_view target, ByteView input,
                  CtxtHandle* tlsContext = nullptr, bool extendedProtection = false);

 private:
  Status AcquireCredentials(std::string_view package);
  Status FirstToken(ByteBufferBase& out, ByteBuffer& target);
  Status NextToken(ByteBufferBase& out, ByteBuffer& target, ByteView input, CtxtHandle* tlsContext);
  /// One call of the package: without input it creates the context.
  Status Initialize(ByteBufferBase& out, ByteBuffer& target, SecBufferDesc* input);
  void FreeCredentials();
  void DeleteContext();
  Status RequireFunction(bool present);
  Status Fail(Status code, std::string_view what, SECURITY_STATUS result);

  std::optional<CredHandle> credentials;
  std::optional<CtxtHandle> context;
};

}  // namespace tamble
