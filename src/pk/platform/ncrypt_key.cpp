#include "pk/platform/ncrypt_key.h"

#include "framework/wide_text.h"
#include "pk/platform/cng_calls.h"

namespace tamble {

void NCryptKey::Close() {
  if (std::exchange(borrowed, false)) handle.Detach();
  handle.Close();
}

Status NCryptKey::Import(const wchar_t* blobType, ByteView blob, NCryptObject& provider) {
  Close();
  if (!provider) TRY(AcquireKeyStorageProvider(*provider.Receive()));
  return CngStatus(CngApi::NCryptImportKey(provider.Get(), 0, blobType, nullptr, handle.Receive(), InputPointer(blob),
                                           blob.size(), 0));
}

Status NCryptKey::Import(const wchar_t* blobType, ByteView blob) {
  NCryptObject provider;
  return Import(blobType, blob, provider);
}

Status NCryptKey::Create(const wchar_t* algorithm, int32_t bits) {
  Close();
  NCryptObject provider;
  TRY(AcquireKeyStorageProvider(*provider.Receive()));
  const Status status = CreateIn(provider.Get(), algorithm, bits);
  if (status.Failed()) Close();
  return status;
}

Status NCryptKey::CreateIn(NCRYPT_PROV_HANDLE provider, const wchar_t* algorithm, int32_t bits) {
  TRY(CngStatus(CngApi::NCryptCreatePersistedKey(provider, handle.Receive(), algorithm, nullptr, 0, 0)));
  TRY(SetNumber(NCRYPT_EXPORT_POLICY_PROPERTY, NCRYPT_ALLOW_PLAINTEXT_EXPORT_FLAG, NCRYPT_PERSIST_FLAG));
  if (bits > 0) TRY(SetNumber(NCRYPT_LENGTH_PROPERTY, bits));
  return CngStatus(CngApi::NCryptFinalizeKey(Get(), 0));
}

Status NCryptKey::Acquire(const CertificateKeyRequest& request) {
  HCRYPTPROV_OR_NCRYPT_KEY_HANDLE acquired = 0;
  DWORD keySpec = 0;
  BOOL mustFree = FALSE;
  if (!CngApi::CryptAcquireCertificatePrivateKey(static_cast<PCCERT_CONTEXT>(request.context),
                                                 request.acquireFlags | CRYPT_ACQUIRE_ALLOW_NCRYPT_KEY_FLAG, nullptr,
                                                 &acquired, &keySpec, &mustFree)) {
    return kFailed;
  }
  if (keySpec == CERT_NCRYPT_KEY_SPEC) {
    handle = NCryptObject(acquired);
    borrowed = !mustFree;
    return kOk;
  }
  const CryptoHandle<HCRYPTPROV, CngApi::CryptReleaseContext, 0> owned(mustFree ? acquired : 0);
  if (keySpec != AT_KEYEXCHANGE && keySpec != AT_SIGNATURE) return kFailed;
  return CngStatus(CngApi::NCryptTranslateHandle(nullptr, handle.Receive(), acquired, 0, keySpec, 0));
}

Status NCryptKey::OpenCertificateKey(const CertificateKeyRequest& request) {
  Close();
  TRY(Acquire(request));
  if (request.pin.empty()) return kOk;
  WideText pin;
  TRY(pin.SetAndWiden(request.pin));
  const DWORD lengthWithNul = pin.View().size() + sizeof(wchar_t);
  return CngStatus(CngApi::NCryptSetProperty(Get(), NCRYPT_PIN_PROPERTY, InputPointer(pin.View()), lengthWithNul, 0));
}

Status NCryptKey::SetNumber(const wchar_t* property, DWORD value, DWORD flags) const {
  return CngStatus(CngApi::NCryptSetProperty(Get(), property, reinterpret_cast<PBYTE>(&value), sizeof value, flags));
}

Status NCryptKey::Export(const wchar_t* blobType, ByteBuffer& blob) const {
  return AppendCngOutput(blob, [&](PUCHAR output, ULONG capacity, ULONG* length) {
    return CngApi::NCryptExportKey(Get(), 0, blobType, nullptr, output, capacity, length, 0);
  });
}

Status NCryptKey::SignHash(void* padding, ByteView hash, DWORD flags, ByteBufferBase& out) const {
  return AppendCngOutput(out, [&](PUCHAR output, ULONG capacity, ULONG* length) {
    return CngApi::NCryptSignHash(Get(), padding, InputPointer(hash), hash.size(), output, capacity, length, flags);
  });
}

Status NCryptKey::VerifyHash(void* padding, ByteView hash, ByteView signature, DWORD flags, bool& valid) const {
  return ReadVerdict(CngApi::NCryptVerifySignature(Get(), padding, InputPointer(hash), hash.size(),
                                                   InputPointer(signature), signature.size(), flags),
                     valid);
}

}  // namespace tamble
