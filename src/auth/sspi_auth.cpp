#include "auth/sspi_auth.h"

#include "framework/code_page.h"
#include "framework/platform/system.h"
#include "framework/unicode.h"

namespace tamble {
namespace {

/// The most that Windows allows. A Kerberos ticket lists the user's groups, and often takes over 10 KB.
constexpr ULONG kTokenBufferSize = 65535;

char* Chars(ByteBufferBase& text) { return reinterpret_cast<char*>(text.Data()); }

/// A login in the record that the packages take, over copies of its texts.
class Identity {
 public:
  Status Assign(const ByteBufferBase& user, const ByteBufferBase& domain, const ByteBufferBase& password) {
    wide = !user.IsAscii() || !domain.IsAscii() || !password.IsAscii();
    record.Flags = wide ? SEC_WINNT_AUTH_IDENTITY_UNICODE : SEC_WINNT_AUTH_IDENTITY_ANSI;
    TRY(Copy(user, copies[0], record.User, record.UserLength));
    TRY(Copy(domain, copies[1], record.Domain, record.DomainLength));
    return Copy(password, copies[2], record.Password, record.PasswordLength);
  }

  SEC_WINNT_AUTH_IDENTITY_A record{};

 private:
  Status Copy(const ByteBufferBase& text, SecureByteBuffer& copy, unsigned char*& start, ULONG& length) const {
    if (text.IsEmpty()) return kOk;
    const uint32_t codePage = IsUtf8(text.View()) ? kUtf8CodePage : kAnsiCodePage;
    TRY(wide ? AssignWideFromMultiByte(copy, text.Text(), codePage) : copy.AssignBuffer(text));
    length = copy.Length() / (wide ? sizeof(wchar_t) : 1);
    TRY(copy.AppendByte(0));  // With the buffer's own, a wide terminator.
    start = copy.Data();
    return kOk;
  }

  bool wide = false;
  SecureByteBuffer copies[3];
};

}  // namespace

void SspiAuth::Reset() {
  DeleteContext();
  FreeCredentials();
  password.Clear();
}

void SspiAuth::DeleteContext() {
  if (context) SecurityApi::DeleteSecurityContext(&*context);
  context.reset();
}

void SspiAuth::FreeCredentials() {
  if (credentials) SecurityApi::FreeCredentialsHandle(&*credentials);
  credentials.reset();
}

Status SspiAuth::SetCredentials(std::string_view package, std::string_view account, std::string_view secret) {
  Reset();
  errorText.Clear();
  TRY(StoreLogin(account, secret));
  return AcquireCredentials(package);
}

Status SspiAuth::AcquireCredentials(std::string_view package) {
  TRY(RequireFunction(bool{SecurityApi::AcquireCredentialsHandleA}));
  ByteBuffer20 name;
  Identity identity;
  TRY(name.AssignString(package));
  TRY(identity.Assign(user, domain, password));
  void* login = user.IsEmpty() && password.IsEmpty() ? nullptr : &identity.record;

  CredHandle handle{};
  TimeStamp expiry;
  const SECURITY_STATUS result = SecurityApi::AcquireCredentialsHandleA(
      nullptr, Chars(name), SECPKG_CRED_OUTBOUND, nullptr, login, nullptr, nullptr, &handle, &expiry);
  if (result != SEC_E_OK) return Fail(kCredentialsNotAcquired, "Could not acquire security credentials", result);
  credentials = handle;
  return kOk;
}

Status SspiAuth::GetToken(ByteBufferBase& out, std::string_view scheme, std::string_view target, ByteView input,
                          CtxtHandle* tlsContext, bool extendedProtection) {
  out.Clear();
  errorText.Clear();
  TRY(TraceLogin(input, {"Getting authentication token (System SSPI).\r\nParameters:\r\n\tauth=\"", scheme,
                         "\", remote host=\"", target, '"'}));
  TRY(trace.AppendAll(
      {", server side=\"False\", extended protection=\"", extendedProtection ? "True" : "False", "\"\r\n"}));
  TRY(TraceInput(input));

  TRY(RequireFunction(bool{SecurityApi::InitializeSecurityContextA}));
  ByteBuffer name;
  TRY(name.AssignString(target));
  TRY(input.empty() ? FirstToken(out, name) : NextToken(out, name, input, extendedProtection ? tlsContext : nullptr));
  return TraceProduct(out.View(), "\r\nFinished getting authentication token (System SSPI).\r\n");
}

Status SspiAuth::FirstToken(ByteBufferBase& out, ByteBuffer& target) {
  DeleteContext();
  return Initialize(out, target, nullptr);
}

Status SspiAuth::NextToken(ByteBufferBase& out, ByteBuffer& target, ByteView input, CtxtHandle* tlsContext) {
  SecPkgContext_Bindings bindings{};
  if (tlsContext != nullptr) {
    const SECURITY_STATUS result =
        SecurityApi::QueryContextAttributesA(tlsContext, SECPKG_ATTR_ENDPOINT_BINDINGS, &bindings);
    if (FAILED(result)) return Fail(kTokenNotConsumed, "Error querying Channel Bindings token for TLS", result);
  }

  SecBuffer buffers[] = {{input.size(), SECBUFFER_TOKEN, const_cast<uint8_t*>(input.data())},
                         {bindings.BindingsLength, SECBUFFER_CHANNEL_BINDINGS, bindings.Bindings}};
  SecBufferDesc list{SECBUFFER_VERSION, tlsContext != nullptr ? 2UL : 1UL, buffers};
  const Status status = Initialize(out, target, &list);
  if (bindings.Bindings != nullptr) SecurityApi::FreeContextBuffer(bindings.Bindings);
  return status;
}

Status SspiAuth::Initialize(ByteBufferBase& out, ByteBuffer& target, SecBufferDesc* input) {
  SecureByteBuffer room;
  TRY(room.ResizeZeroed(kTokenBufferSize));
  SecBuffer token{kTokenBufferSize, SECBUFFER_TOKEN, room.Data()};
  SecBufferDesc output{SECBUFFER_VERSION, 1, &token};

  const bool first = input == nullptr;
  CtxtHandle handle = context.value_or(CtxtHandle());
  SECURITY_STATUS result = SEC_E_INVALID_HANDLE;
  if (credentials && (first || context)) {
    ULONG attributes = 0;
    TimeStamp expiry;
    result =
        SecurityApi::InitializeSecurityContextA(&*credentials, first ? nullptr : &handle, Chars(target), 0, 0,
                                                SECURITY_NATIVE_DREP, input, 0, &handle, &output, &attributes, &expiry);
  }
  if (FAILED(result)) {
    return first ? Fail(kContextNotInitialized, "Could not initialize security context", result)
                 : Fail(kTokenNotConsumed, "Error consuming security token", result);
  }

  context = handle;
  if (result != SEC_E_OK && result != SEC_I_CONTINUE_NEEDED) return kOk;
  if (token.cbBuffer > kTokenBufferSize) {
    return SetError(kTokenTooLarge, {"Error computing Authentication Token: buffer boundary exceeded."});
  }
  return out.Assign(room.View().first(token.cbBuffer));
}

Status SspiAuth::RequireFunction(bool present) {
  return present ? kOk : SetError(kSecurityLibraryMissing, {"The security library could not be loaded"});
}

Status SspiAuth::Fail(Status code, std::string_view what, SECURITY_STATUS result) {
  ByteBuffer meaning;
  AppendSystemErrorText(static_cast<uint32_t>(result), meaning).Ignore();
  return SetError(code, {what, " (", Hex(result), "): ", meaning});
}

}  // namespace tamble
