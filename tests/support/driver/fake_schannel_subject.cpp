// The kind "fake_schannel". While one exists it stands in for Schannel, to reach the answers that Wine's never gives.
//
// The server tells it what to do. Each of its records is a result (32 bits), a length (16 bits) and a payload. A
// handshake step gives that result and sends the payload back; decrypting gives that result with the payload as data.
// The client's records are "hello", "<data>", "[close]" and "[alert]". Calls are logged as events.

#include "framework/byte_reader.h"
#include "net/schannel/schannel_api.h"
#include "net/socket_library.h"
#include "support/driver/driver.h"

namespace tamble::driver {
namespace {

constexpr ULONG kMaxMessage = 8;

class FakeSchannel : public Component, public Subject {
 public:
  FakeSchannel();
  ~FakeSchannel() override {
    SecurityApi::Unload();
    SecurityApi::Load();
    SocketLibrary::HasPlatformAlpn = true;
  }

  bool IsLive(const CtxtHandle* context) {
    if (context != nullptr && context->dwLower == liveContext && liveContext != 0) return true;
    Event("stale");
    return false;
  }

  std::string certificate;
  /// By the name of the call: what it gives in place of success.
  std::map<std::string, SECURITY_STATUS, std::less<>> failures;
  SecPkgContext_ConnectionInfo info{};
  ULONG_PTR liveContext = 0;
  std::string controlAnswer;
  bool askedForCertificate = false;
};

FakeSchannel* fake = nullptr;

std::span<SecBuffer> BuffersOf(SecBufferDesc* list) {
  return list != nullptr ? std::span(list->pBuffers, list->cBuffers) : std::span<SecBuffer>();
}
ByteView BytesOf(const SecBuffer& buffer) { return {static_cast<const uint8_t*>(buffer.pvBuffer), buffer.cbBuffer}; }

SECURITY_STATUS Answer(SecBufferDesc* output, std::string_view token, SECURITY_STATUS result) {
  output->pBuffers[0].cbBuffer = token.size();
  output->pBuffers[0].pvBuffer = token.empty() ? nullptr : strdup(std::string(token).c_str());
  return result;
}

SECURITY_STATUS ReadRecord(ByteReader& in, ByteView& payload) {
  uint32_t result = 0;
  return in.ReadUInt32(result).Ok() && in.ReadVector16(payload).Ok() ? result : SEC_E_INCOMPLETE_MESSAGE;
}

SECURITY_STATUS WINAPI Acquire(char*, char* package, ULONG, void*, void* record, SEC_GET_KEY_FN, void*, CredHandle*,
                               TimeStamp*) {
  if (const auto& old = *static_cast<SCHANNEL_CRED*>(record); old.dwVersion == SCHANNEL_CRED_VERSION) {
    const ByteView algorithms(reinterpret_cast<uint8_t*>(old.palgSupportedAlgs), old.cSupportedAlgs * sizeof(ALG_ID));
    fake->Event("acquire",
                {package, Hex(old.dwFlags), Hex(old.grbitEnabledProtocols), old.dwMinimumCipherStrength, algorithms});
  } else {
    const auto& recent = *static_cast<SCH_CREDENTIALS*>(record);
    fake->Event("acquire", {package, Hex(recent.dwFlags), "not", Hex(recent.pTlsParameters->grbitDisabledProtocols)});
  }
  return fake->failures["acquire"];
}

SECURITY_STATUS WINAPI Initialize(CredHandle*, CtxtHandle* context, char* target, ULONG requirements, ULONG, ULONG,
                                  SecBufferDesc* input, ULONG, CtxtHandle* newContext, SecBufferDesc* output,
                                  ULONG* attributes, TimeStamp*) {
  const std::span<SecBuffer> buffers = BuffersOf(input);
  if (target != nullptr) {
    fake->Event("create", {target, Hex(requirements), buffers.empty() ? ByteView() : BytesOf(buffers[0])});
    if (fake->failures["create"] != SEC_E_OK) return fake->failures["create"];
    newContext->dwLower = fake->liveContext = fake->CountEvents("create");
    return Answer(output, "hello", SEC_I_CONTINUE_NEEDED);
  }
  if (!fake->IsLive(context)) return SEC_E_INVALID_HANDLE;
  if (!fake->controlAnswer.empty()) return Answer(output, std::exchange(fake->controlAnswer, {}), SEC_E_OK);

  ByteReader in(BytesOf(buffers[0]));
  if (in.AtEnd()) return Answer(output, "hello", SEC_I_CONTINUE_NEEDED);
  ByteView payload;
  SECURITY_STATUS result = ReadRecord(in, payload);
  if (result == SEC_E_INCOMPLETE_MESSAGE) return result;
  if (result == SEC_I_INCOMPLETE_CREDENTIALS) {
    // Without a payload it is never content.
    if (payload.empty() || !std::exchange(fake->askedForCertificate, true)) return result;
    result = SEC_I_CONTINUE_NEEDED;
  }
  if (!in.AtEnd()) buffers[1] = {in.Remaining(), SECBUFFER_EXTRA, nullptr};
  *attributes = ISC_RET_EXTENDED_ERROR;
  return Answer(output, AsText(payload), result);
}

SECURITY_STATUS WINAPI Decrypt(CtxtHandle* context, SecBufferDesc* message, ULONG, ULONG*) {
  if (!fake->IsLive(context)) return SEC_E_INVALID_HANDLE;
  const std::span<SecBuffer> buffers = BuffersOf(message);
  ByteReader in(BytesOf(buffers[0]));
  ByteView payload;
  const SECURITY_STATUS result = ReadRecord(in, payload);
  if (result == SEC_E_INCOMPLETE_MESSAGE) return result;
  buffers[1] = {payload.size(), SECBUFFER_DATA, const_cast<uint8_t*>(payload.data())};
  if (!in.AtEnd()) buffers[3] = {in.Remaining(), SECBUFFER_EXTRA, const_cast<uint8_t*>(in.Rest().data())};
  return result;
}

SECURITY_STATUS WINAPI Encrypt(CtxtHandle* context, ULONG, SecBufferDesc* message, ULONG) {
  if (!fake->IsLive(context)) return SEC_E_INVALID_HANDLE;
  const std::span<SecBuffer> buffers = BuffersOf(message);
  *static_cast<char*>(buffers[0].pvBuffer) = '<';
  *static_cast<char*>(buffers[2].pvBuffer) = '>';
  buffers[2].cbBuffer = 1;  // Less than there is room for, as with a block cipher's padding.
  return fake->failures["encrypt"];
}

SECURITY_STATUS WINAPI Control(CtxtHandle* context, SecBufferDesc* token) {
  if (!fake->IsLive(context)) return SEC_E_INVALID_HANDLE;
  const ByteView request = BytesOf(token->pBuffers[0]);
  fake->Event("control", {request});
  fake->controlAnswer = request[0] == SCHANNEL_SHUTDOWN ? "[close]" : "[alert]";
  return SEC_E_OK;
}

SECURITY_STATUS WINAPI Query(CtxtHandle* context, ULONG attribute, void* answer) {
  if (!fake->IsLive(context)) return SEC_E_INVALID_HANDLE;
  if (const SECURITY_STATUS failure = fake->failures["query" + std::to_string(attribute)]) return failure;
  if (attribute == SECPKG_ATTR_STREAM_SIZES) {
    *static_cast<SecPkgContext_StreamSizes*>(answer) = {.cbHeader = 1, .cbTrailer = 4, .cbMaximumMessage = kMaxMessage};
  } else if (attribute == SECPKG_ATTR_CONNECTION_INFO) {
    *static_cast<SecPkgContext_ConnectionInfo*>(answer) = fake->info;
  } else if (attribute == SECPKG_ATTR_REMOTE_CERT_CONTEXT) {
    const ByteView der = AsBytes(fake->certificate);
    *static_cast<PCCERT_CONTEXT*>(answer) =
        Crypt32Api::CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), der.size());
  } else {
    return SEC_E_UNSUPPORTED_FUNCTION;
  }
  return SEC_E_OK;
}

SECURITY_STATUS WINAPI DeleteContext(CtxtHandle* context) {
  if (fake->IsLive(context)) fake->Event("delete");
  fake->liveContext = 0;
  return SEC_E_OK;
}

SECURITY_STATUS WINAPI FreeCredentials(CredHandle*) {
  fake->Event("free");
  return SEC_E_OK;
}

SECURITY_STATUS WINAPI FreeBuffer(void* buffer) {
  std::free(buffer);
  return SEC_E_OK;
}

FakeSchannel::FakeSchannel() : Subject(static_cast<Component&>(*this)) {
  fake = this;
  SecurityApi::AcquireCredentialsHandleA = Acquire;
  SecurityApi::FreeCredentialsHandle = FreeCredentials;
  SecurityApi::InitializeSecurityContextA = Initialize;
  SecurityApi::DeleteSecurityContext = DeleteContext;
  SecurityApi::ApplyControlToken = Control;
  SecurityApi::QueryContextAttributesA = Query;
  SecurityApi::FreeContextBuffer = FreeBuffer;
  SecurityApi::EncryptMessage = Encrypt;
  SecurityApi::DecryptMessage = Decrypt;
}

using Fake = FakeSchannel;

const Kind<Fake> kFake(
    "fake_schannel",
    {
        {"present", [](Fake& self, Call& call) { self.certificate = call.Text(0); }},
        {"fail", [](Fake& self, Call& call) { self.failures[std::string(call.Text(0))] = call.Number(1); }},
        {"set_info",
         [](Fake& self, Call& call) {
           ByteReader(call.Bytes(0)).ReadUpTo({reinterpret_cast<uint8_t*>(&self.info), sizeof(self.info)});
         }},
        {"lack_alpn", [](Fake&, Call&) { SocketLibrary::HasPlatformAlpn = false; }},
        {"lack_library", [](Fake&, Call&) { SecurityApi::Unload(); }},
    });

}  // namespace
}  // namespace tamble::driver
