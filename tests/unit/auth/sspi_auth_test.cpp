// The system's tokens, from a scripted function table.

#include "auth/sspi_auth.h"

#include "framework/platform/system.h"
#include "support/test.h"

namespace tamble {
namespace {

/// What the fakes do and saw.
struct Script {
  // The defaults let a handshake run: SEC_I_CONTINUE_NEEDED is a success code, so the first step
  // leaves a context that later steps can feed.
  SECURITY_STATUS acquire = SEC_E_OK, initialize = SEC_I_CONTINUE_NEEDED, query = SEC_E_OK;
  ULONG tokenSize = 5;
  // Counts the credentials, contexts and bindings buffers handed out and not yet released; the
  // fixture requires zero at the end.
  int held = 0;
  std::string identity;
  // The buffers of the latest MakeToken call, each as its decimal type followed by its bytes, so a
  // token buffer holding "in" reads "2in".
  std::vector<std::string> input;
} script;

char bindings[] = "bindings";

SECURITY_STATUS WINAPI Acquire(char* /*principal*/, char* /*package*/, ULONG /*use*/, void* /*logon*/, void* login,
                               SEC_GET_KEY_FN /*getKey*/, void* /*key*/, CredHandle* /*handle*/, TimeStamp* /*end*/) {
  script.identity = "none";
  if (const auto* record = static_cast<SEC_WINNT_AUTH_IDENTITY_A*>(login)) {
    // The record's lengths count characters, so UTF-16 text takes two bytes for each: "u" has
    // length 1 and is recorded as 7500.
    const size_t width = record->Flags == SEC_WINNT_AUTH_IDENTITY_UNICODE ? 2 : 1;
    script.identity = ToHex({record->Domain, record->DomainLength * width}) + "/" +
                      ToHex({record->User, record->UserLength * width}) + "/" +
                      ToHex({record->Password, record->PasswordLength * width});
  }
  script.held += script.acquire == SEC_E_OK;
  return script.acquire;
}

SECURITY_STATUS WINAPI MakeToken(CredHandle* /*credentials*/, CtxtHandle* context, char* /*target*/, ULONG /*needs*/,
                                 ULONG /*reserved*/, ULONG /*order*/, SecBufferDesc* input, ULONG /*reserved*/,
                                 CtxtHandle* next, SecBufferDesc* output, ULONG* /*granted*/, TimeStamp* /*end*/) {
  script.input.clear();
  if (context != nullptr) {
    CHECK(context->dwLower == 42);
    // Input is read only when there is a context, so a first step leaves script.input empty
    // whatever it was given.
    for (const SecBuffer& buffer : std::span(input->pBuffers, input->cBuffers)) {
      script.input.push_back(std::to_string(buffer.BufferType) +
                             std::string(static_cast<char*>(buffer.pvBuffer), buffer.cbBuffer));
    }
  }
  // Failure returns before a context is counted or the output is touched, so no release is owed
  // for it.
  if (FAILED(script.initialize)) return script.initialize;
  // Only a call without a context creates one; later calls continue the same context under the
  // value 42.
  script.held += context == nullptr;
  next->dwLower = 42;
  std::memcpy(output->pBuffers->pvBuffer, "token", 5);
  // The reported size is scripted apart from the five bytes written, which lets a test claim a
  // huge token.
  output->pBuffers->cbBuffer = script.tokenSize;
  return script.initialize;
}

SECURITY_STATUS WINAPI Query(CtxtHandle* /*context*/, ULONG attribute, void* answer) {
  CHECK(attribute == 26);
  if (FAILED(script.query)) return script.query;
  *static_cast<SecPkgContext_Bindings*>(answer) = {8, reinterpret_cast<SEC_CHANNEL_BINDINGS*>(bindings)};
  ++script.held;
  return SEC_E_OK;
}

template <class Thing>
SECURITY_STATUS WINAPI Release(Thing* /*thing*/) {
  --script.held;
  return SEC_E_OK;
}

struct Sspi : SspiAuth {
  Sspi() {
    script = {};
    SecurityApi::AcquireCredentialsHandleA = Acquire;
    SecurityApi::InitializeSecurityContextA = MakeToken;
    SecurityApi::QueryContextAttributesA = Query;
    SecurityApi::FreeCredentialsHandle = SecurityApi::DeleteSecurityContext = Release<SecHandle>;
    SecurityApi::FreeContextBuffer = Release<void>;
  }
  ~Sspi() {
    // Releasing comes before the count is judged, or what the object still holds would look
    // leaked.
    Reset();
    CHECK(script.held == 0);
    SecurityApi::Unload();
  }

  Status Step(std::string_view input, CtxtHandle* tls = nullptr, bool extended = true) {
    return GetToken(token, "NTLM", "host", AsBytes(input), tls, extended);
  }

  // The system's wording is fetched at run time, so only the prefix is fixed here.
  void CheckText(const std::string& what, SECURITY_STATUS result) const {
    ByteBuffer meaning;
    REQUIRE_OK(AppendSystemErrorText(result, meaning));
    CHECK(ErrorText() == what + std::string(meaning.Text()));
  }

  ByteBuffer token;
  CtxtHandle tls{1, 1};
};

TEST_CASE_FIXTURE(Sspi, "sspi: the identity") {
  const struct {
    const char *account, *password, *identity;
  } cases[] = {
      {"", "", "none"},
      {"d\\u", "p", "64/75/70"},
      {"u", "\xC3\xB6", "/7500/f600"},
      {"d\\\xF6", "p", "6400/f600/7000"},  // Not UTF-8, so ANSI.
  };
  // One object serves all rows, each replacing the credentials and context of the row before, so
  // the final count also covers what replacement must release.
  for (const auto& c : cases) {
    REQUIRE_OK(SetCredentials("NTLM", c.account, c.password));
    CHECK(script.identity == c.identity);
    REQUIRE_OK(Step(""));
  }
  CHECK(Contains(TraceText(), "user=\"\xF6\", domain=\"d\", password(len)=\"******\""));
  CHECK(Contains(TraceText(), "Raw Data: ******"));
}

TEST_CASE_FIXTURE(Sspi, "sspi: channel bindings need extended protection and a TLS context") {
  using Buffers = std::vector<std::string>;
  REQUIRE_OK(SetCredentials("NTLM", "u", "p"));
  REQUIRE_OK(Step("", &tls));
  CHECK(token.Text() == "token");
  REQUIRE_OK(Step("in", &tls));
  // Type 2 is the token and type 14 the channel bindings, which follow it.
  CHECK(script.input == Buffers{"2in", "14bindings"});
  REQUIRE_OK(Step("in", &tls, false));
  CHECK(script.input == Buffers{"2in"});
  REQUIRE_OK(Step("in"));
  CHECK(script.input == Buffers{"2in"});
}

TEST_CASE_FIXTURE(Sspi, "sspi: failures") {
  script.acquire = E_ACCESSDENIED;
  CHECK(SetCredentials("NTLM", "u", "p") == kCredentialsNotAcquired);
  CheckText("Could not acquire security credentials (0x80070005): ", E_ACCESSDENIED);

  // Replacing the whole script also zeroes held, which is right because the failed call handed out
  // nothing.
  script = {.initialize = E_INVALIDARG};
  REQUIRE_OK(SetCredentials("NTLM", "u", "p"));
  CHECK(Step("") == kContextNotInitialized);
  CheckText("Could not initialize security context (0x80070057): ", E_INVALIDARG);

  script.initialize = SEC_E_OK;
  CHECK(Step("in") == kTokenNotConsumed);  // There is no context.
  script.tokenSize = 48000;                // A ticket that lists many groups.
  CHECK(Step("") == kOk);
  script.tokenSize = 65536;
  CHECK(Step("") == kTokenTooLarge);

  script.initialize = SEC_E_INVALID_TOKEN;
  CHECK(Step("in", &tls) == kTokenNotConsumed);
  CheckText("Error consuming security token (0x80090308): ", SEC_E_INVALID_TOKEN);
  script.query = E_FAIL;
  // MakeToken is still set to fail, so the text below shows that the bindings are queried first
  // and that their failure ends the step.
  CHECK(Step("in", &tls) == kTokenNotConsumed);
  CheckText("Error querying Channel Bindings token for TLS (0x80004005): ", E_FAIL);

  SecurityApi::InitializeSecurityContextA = nullptr;
  CHECK(Step("") == kSecurityLibraryMissing);
  SecurityApi::AcquireCredentialsHandleA = nullptr;
  CHECK(SetCredentials("NTLM", "u", "p") == kSecurityLibraryMissing);
  CHECK(ErrorText() == "The security library could not be loaded");
}

}  // namespace
}  // namespace tamble
