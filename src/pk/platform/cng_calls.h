#pragma once

// The habits that CNG's key functions share.

#include <cwchar>

#include "crypto/platform/cng_api.h"
#include "framework/byte_buffer.h"

namespace tamble {

/// Runs `call(output, capacity, &length)` once to learn the length and once more for the bytes, which it appends.
/// A provider that foretold too few bytes, as one does for a modulus of an odd number of bits, names the length that
/// it needs, and gets one more call with it.
template <class Call>
Status AppendCngOutput(ByteBufferBase& out, Call call) {
  constexpr auto kStatusBufferTooSmall = static_cast<LONG>(0xC0000023);
  ULONG length = 0;
  TRY(CngStatus(call(nullptr, 0, &length)));
  SecureByteBuffer bytes;
  TRY(bytes.Resize(length));
  LONG result = call(bytes.Data(), length, &length);
  if ((result == NTE_BUFFER_TOO_SMALL || result == kStatusBufferTooSmall) && length > bytes.Length()) {
    TRY(bytes.Resize(length));
    result = call(bytes.Data(), length, &length);
  }
  TRY(CngStatus(result));
  bytes.Truncate(length);
  return out.Append(bytes);
}

inline Status ExportCngKey(BCRYPT_KEY_HANDLE key, const wchar_t* blobType, ByteBuffer& blob) {
  return AppendCngOutput(blob, [&](PUCHAR output, ULONG capacity, ULONG* length) {
    return CngApi::BCryptExportKey(key, nullptr, blobType, output, capacity, length, 0);
  });
}

/// A wrong signature is no failure. NCrypt and BCrypt each have a code of their own for it.
inline Status ReadVerdict(LONG result, bool& valid) {
  constexpr auto kStatusInvalidSignature = static_cast<LONG>(0xC000A000);
  valid = result == 0;
  return result == NTE_BAD_SIGNATURE || result == kStatusInvalidSignature ? kOk : CngStatus(result);
}

/// The parameters of a key derivation. They borrow their bytes.
class KdfParameters {
 public:
  KdfParameters() = default;
  KdfParameters(const KdfParameters&) = delete;

  void Add(ULONG type, ByteView bytes) { buffers[list.cBuffers++] = {bytes.size(), type, InputPointer(bytes)}; }
  void AddHashName(const wchar_t* name) {
    Add(KDF_HASH_ALGORITHM, {reinterpret_cast<const uint8_t*>(name), (std::wcslen(name) + 1) * sizeof(wchar_t)});
  }

  BCryptBufferDesc* List() { return &list; }

 private:
  BCryptBuffer buffers[5]{};
  BCryptBufferDesc list{BCRYPTBUFFER_VERSION, 0, buffers};
};

}  // namespace tamble
