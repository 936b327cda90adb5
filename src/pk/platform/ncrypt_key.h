#pragma once

#include "crypto/platform/cng_handles.h"
#include "pk/platform/platform_keys.h"

namespace tamble {

/// A key in a key storage provider. Whatever puts a key here first lets go of the one before.
class NCryptKey {
 public:
  NCryptKey() = default;
  NCryptKey(const NCryptKey&) = delete;
  ~NCryptKey() { Close(); }

  NCRYPT_KEY_HANDLE Get() const { return handle.Get(); }
  explicit operator bool() const { return static_cast<bool>(handle); }
  void Close();

  /// Opens the software provider into `provider` unless it is open; keys that are to agree must share one.
  Status Import(const wchar_t* blobType, ByteView blob, NCryptObject& provider);
  Status Import(const wchar_t* blobType, ByteView blob);
  /// Makes an exportable key that is stored nowhere. A size of 0 is the algorithm's own.
  Status Create(const wchar_t* algorithm, int32_t bits);
  /// kFailed when the certificate has no usable private key.
  Status OpenCertificateKey(const CertificateKeyRequest& request);

  Status SetNumber(const wchar_t* property, DWORD value, DWORD flags = 0) const;
  Status Export(const wchar_t* blobType, ByteBuffer& blob) const;
  Status SignHash(void* padding, ByteView hash, DWORD flags, ByteBufferBase& out) const;
  Status VerifyHash(void* padding, ByteView hash, ByteView signature, DWORD flags, bool& valid) const;

 private:
  Status CreateIn(NCRYPT_PROV_HANDLE provider, const wchar_t* algorithm, int32_t bits);
  Status Acquire(const CertificateKeyRequest& request);

  NCryptObject handle;
  /// The handle belongs to a certificate, which frees it.
  bool borrowed = false;
};

}  // namespace tamble
