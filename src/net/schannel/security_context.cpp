#include "net/schannel/security_context.h"

namespace tamble {
namespace {

constexpr ULONG kRequirements = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT | ISC_REQ_CONFIDENTIALITY |
                                ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_EXTENDED_ERROR | ISC_REQ_STREAM;

constexpr SecBuffer kEmptyBuffer{0, SECBUFFER_EMPTY, nullptr};

SecBuffer BufferOver(ULONG type, MutableByteView bytes) { return {bytes.size(), type, bytes.data()}; }
SecBufferDesc ListOf(std::span<SecBuffer> buffers) { return {SECBUFFER_VERSION, buffers.size(), buffers.data()}; }

ByteView BytesOf(const SecBuffer& buffer) {
  return buffer.pvBuffer != nullptr ? ByteView(static_cast<const uint8_t*>(buffer.pvBuffer), buffer.cbBuffer)
                                    : ByteView();
}

/// The first buffer of that type after the one that we passed in.
SecBuffer FindAnswer(std::span<const SecBuffer> buffers, ULONG type) {
  for (const SecBuffer& buffer : buffers.subspan(1)) {
    if (buffer.BufferType == type) return buffer;
  }
  return kEmptyBuffer;
}

/// Only its size counts: Windows leaves the pointer of such a buffer null during a handshake.
size_t ExtraCount(std::span<const SecBuffer> buffers, ByteView input) {
  return std::min<size_t>(FindAnswer(buffers, SECBUFFER_EXTRA).cbBuffer, input.size());
}

}  // namespace

SchannelOutcome SecurityContext::Create(const char* target, MutableByteView applicationProtocols) {
  Delete();
  if (credentials.Handle() == nullptr) return {};
  SecBuffer offer = BufferOver(SECBUFFER_APPLICATION_PROTOCOLS, applicationProtocols);
  SchannelOutcome outcome = Initialize(target, {&offer, applicationProtocols.empty() ? 0u : 1u}, &handle);
  exists = handle.dwLower != 0 || handle.dwUpper != 0 || SUCCEEDED(outcome.result);
  return outcome;
}

void SecurityContext::Delete() {
  if (std::exchange(exists, false)) SecurityApi::DeleteSecurityContext(&handle);
  handle = {};
}

SchannelOutcome SecurityContext::Handshake(MutableByteView input) {
  if (!exists) return {};
  SecBuffer buffers[] = {BufferOver(SECBUFFER_TOKEN, input), kEmptyBuffer};
  SchannelOutcome outcome = Initialize(nullptr, buffers, &handle);
  outcome.extra = ExtraCount(buffers, input);
  return outcome;
}

SchannelOutcome SecurityContext::Initialize(const char* target, std::span<SecBuffer> input, CtxtHandle* newContext) {
  SecBuffer token{0, SECBUFFER_TOKEN, nullptr};
  SecBufferDesc inputs = ListOf(input);
  SecBufferDesc outputs = ListOf({&token, 1});
  ULONG attributes = 0;
  SchannelOutcome outcome;
  outcome.result = SecurityApi::InitializeSecurityContextA(
      credentials.Handle(), Handle(), const_cast<char*>(target), kRequirements, 0, SECURITY_NATIVE_DREP,
      input.empty() ? nullptr : &inputs, 0, newContext, &outputs, &attributes, nullptr);
  const bool isForPeer = SUCCEEDED(outcome.result) || (attributes & ISC_RET_EXTENDED_ERROR) != 0;
  if (isForPeer && outcome.token.Assign(BytesOf(token)).Failed()) outcome.result = SEC_E_INSUFFICIENT_MEMORY;
  if (token.pvBuffer != nullptr) SecurityApi::FreeContextBuffer(token.pvBuffer);
  return outcome;
}

SchannelOutcome SecurityContext::Decrypt(MutableByteView input) {
  if (!exists) return {};
  SecBuffer buffers[] = {BufferOver(SECBUFFER_DATA, input), kEmptyBuffer, kEmptyBuffer, kEmptyBuffer};
  SecBufferDesc list = ListOf(buffers);
  const SECURITY_STATUS result = SecurityApi::DecryptMessage(&handle, &list, 0, nullptr);
  return {.result = result, .extra = ExtraCount(buffers, input), .data = BytesOf(FindAnswer(buffers, SECBUFFER_DATA))};
}

SECURITY_STATUS SecurityContext::Encrypt(ByteView data, const SecPkgContext_StreamSizes& sizes, MutableByteView room,
                                         ByteBuffer& out) {
  if (!exists) return SEC_E_INVALID_HANDLE;
  const MutableByteView body = room.subspan(sizes.cbHeader, data.size());
  std::copy(data.begin(), data.end(), body.begin());
  SecBuffer buffers[] = {
      BufferOver(SECBUFFER_STREAM_HEADER, room.first(sizes.cbHeader)), BufferOver(SECBUFFER_DATA, body),
      BufferOver(SECBUFFER_STREAM_TRAILER, room.subspan(sizes.cbHeader + data.size(), sizes.cbTrailer)), kEmptyBuffer};
  SecBufferDesc list = ListOf(buffers);
  const SECURITY_STATUS result = SecurityApi::EncryptMessage(&handle, 0, &list, 0);
  if (result != SEC_E_OK) return result;
  const Status stored = out.AppendAll({BytesOf(buffers[0]), BytesOf(buffers[1]), BytesOf(buffers[2])});
  return stored.Ok() ? SEC_E_OK : SEC_E_INSUFFICIENT_MEMORY;
}

SECURITY_STATUS SecurityContext::ApplyControlToken(void* token, size_t size) {
  SecBuffer buffer{size, SECBUFFER_TOKEN, token};
  SecBufferDesc list = ListOf({&buffer, 1});
  return exists ? SecurityApi::ApplyControlToken(&handle, &list) : SEC_E_INVALID_HANDLE;
}

SchannelOutcome SecurityContext::MakeCloseNotify() {
  DWORD request = SCHANNEL_SHUTDOWN;
  const SECURITY_STATUS result = ApplyControlToken(&request, sizeof(request));
  return FAILED(result) ? SchannelOutcome{result} : Initialize(nullptr, {}, &handle);
}

SchannelOutcome SecurityContext::MakeAlert(AlertLevel level, Alert alert) {
  SCHANNEL_ALERT_TOKEN request{SCHANNEL_ALERT, static_cast<DWORD>(level), static_cast<DWORD>(alert)};
  const SECURITY_STATUS result = ApplyControlToken(&request, sizeof(request));
  SecBuffer nothing = kEmptyBuffer;
  return FAILED(result) ? SchannelOutcome{result} : Initialize(nullptr, {&nothing, 1}, nullptr);
}

}  // namespace tamble
