/*
 * Binds the Windows cryptographic libraries at run time and keeps the algorithm handles that
 * engines share. LoadAll must come before the other calls can succeed. Shared handles are opened
 * on first use and live until UnloadAll, which closes them while the libraries are still bound.
 * The remaining functions wrap single platform calls and turn their results into the library's
 * statuses.
 */
#include "crypto/platform/cng_api.h"

#include <atomic>

#include "crypto/platform/cng_handles.h"
#include "crypto/random.h"

namespace tamble {
namespace {

struct SharedAlgorithm {
  std::wstring_view name;
  ULONG flags;
  std::atomic<BCRYPT_ALG_HANDLE> handle = nullptr;
};

// OpenShared hands out only what is listed here, matched by both name and flags. The names are
// literals, so Open can pass them on as terminated strings.
constinit SharedAlgorithm sharedAlgorithms[] = {
    {BCRYPT_SHA1_ALGORITHM, 0},   {BCRYPT_SHA1_ALGORITHM, BCRYPT_ALG_HANDLE_HMAC_FLAG},
    {BCRYPT_SHA256_ALGORITHM, 0}, {BCRYPT_SHA256_ALGORITHM, BCRYPT_ALG_HANDLE_HMAC_FLAG},
    {BCRYPT_SHA384_ALGORITHM, 0}, {BCRYPT_SHA384_ALGORITHM, BCRYPT_ALG_HANDLE_HMAC_FLAG},
    {BCRYPT_SHA512_ALGORITHM, 0}, {BCRYPT_SHA512_ALGORITHM, BCRYPT_ALG_HANDLE_HMAC_FLAG},
    {BCRYPT_DH_ALGORITHM, 0},     {BCRYPT_MD5_ALGORITHM, BCRYPT_ALG_HANDLE_HMAC_FLAG},
};

// The unknown state keeps a probe that could not be carried out apart from a real refusal.
enum class Answer { kUnknown, kYes, kNo };
constinit std::atomic<Answer> fullBlockCfb = Answer::kUnknown;

Status Open(SharedAlgorithm& shared, BCRYPT_ALG_HANDLE& handle) {
  handle = shared.handle;
  if (handle != nullptr) return kOk;
  BCryptAlgorithm opened;
  TRY(CngStatus(CngApi::BCryptOpenAlgorithmProvider(opened.Receive(), shared.name.data(), nullptr, shared.flags)));
  // When another thread was quicker, `handle` becomes its handle and ours is closed.
  if (shared.handle.compare_exchange_strong(handle, opened.Get())) handle = opened.Detach();
  return kOk;
}

Answer ProbeFullBlockCfb() {
  constexpr ULONG kAesBlockLength = 16;
  BCryptAlgorithm aes;
  if (CngApi::BCryptOpenAlgorithmProvider(aes.Receive(), BCRYPT_AES_ALGORITHM, nullptr, 0) != 0 ||
      SetCngProperty(aes.Get(), BCRYPT_CHAINING_MODE, BCRYPT_CHAIN_MODE_CFB).Failed()) {
    return Answer::kUnknown;
  }
  // The platform takes a message block length of 16 only if it can do CFB with full-block
  // feedback, so the attempt to set it is the test.
  return SetCngProperty(aes.Get(), BCRYPT_MESSAGE_BLOCK_LENGTH, kAesBlockLength).Ok() ? Answer::kYes : Answer::kNo;
}

}  // namespace

constinit BoundLibrary CngApi::libraries[] = {
    {"Bcrypt.dll", [](HMODULE library) { TAMBLE_BCRYPT_FUNCTIONS(TAMBLE_BIND_ENTRY_POINT) }},
    {"Ncrypt.dll", [](HMODULE library) { TAMBLE_NCRYPT_FUNCTIONS(TAMBLE_BIND_ENTRY_POINT) }},
    {"crypt32.dll", [](HMODULE library) { TAMBLE_BIND_ENTRY_POINT(CryptAcquireCertificatePrivateKey) }},
    {"Advapi32.dll", [](HMODULE library) { TAMBLE_ADVAPI32_FUNCTIONS(TAMBLE_BIND_ENTRY_POINT) }},
};

void CngApi::LoadAll() {
  for (BoundLibrary& library : libraries) library.Load();
}

void CngApi::UnloadAll() {
  for (SharedAlgorithm& shared : sharedAlgorithms) {
    // Taking the handle out of its slot first means that it is closed once, and that an empty slot
    // needs no call into a library that may not be loaded.
    if (BCRYPT_ALG_HANDLE handle = shared.handle.exchange(nullptr)) BCryptCloseAlgorithmProvider(handle, 0);
  }
  fullBlockCfb = Answer::kUnknown;
  // This and the closing of handles come before the unloading, after which the platform's
  // functions can no longer be called.
  ReleaseProcessRandom();
  for (BoundLibrary& library : libraries) library.Unload();
}

Status CngApi::OpenShared(std::wstring_view algorithm, ULONG flags, BCRYPT_ALG_HANDLE& handle) {
  for (SharedAlgorithm& shared : sharedAlgorithms) {
    if (shared.name == algorithm && shared.flags == flags) return Open(shared, handle);
  }
  return kPlatformUnavailable;
}

bool CngApi::CfbFullBlockSupported() {
  // If the probe itself fails, the answer stays unknown: this call returns false and the next one
  // asks again.
  if (fullBlockCfb == Answer::kUnknown) fullBlockCfb = ProbeFullBlockCfb();
  return fullBlockCfb == Answer::kYes;
}

Status CngStatus(LONG result) {
  // A missing function can return only a bare number, so its code is matched here to get back the
  // library's own status.
  if (result == kPlatformUnavailable.Code()) return kPlatformUnavailable;
  if (result == kFailed.Code()) return kFailed;
  return Status(result);
}

Status SetCngProperty(BCRYPT_HANDLE object, const wchar_t* name, std::wstring_view text) {
  auto* value = reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(text.data()));
  // The size counts bytes and includes the terminator, so `text` must be followed by one: the 15
  // characters of "ChainingModeCFB" are passed as 32 bytes.
  return CngStatus(CngApi::BCryptSetProperty(object, name, value, (text.size() + 1) * sizeof(wchar_t), 0));
}

Status SetCngProperty(BCRYPT_HANDLE object, const wchar_t* name, ULONG number) {
  return CngStatus(CngApi::BCryptSetProperty(object, name, reinterpret_cast<PUCHAR>(&number), sizeof number, 0));
}

Status AcquireKeyStorageProvider(NCRYPT_PROV_HANDLE& provider) {
  if (provider != 0) return kOk;
  return CngStatus(CngApi::NCryptOpenStorageProvider(&provider, L"Microsoft Software Key Storage Provider", 0));
}

Status FreeNCryptObject(NCRYPT_HANDLE& object) {
  if (object == 0) return kOk;
  // Without the function the handle is left as it is. Otherwise it is cleared as it is passed on,
  // so a second call does nothing.
  if (!CngApi::NCryptFreeObject) return kFailed;
  CngApi::NCryptFreeObject(std::exchange(object, 0));
  return kOk;
}

}  // namespace tamble
