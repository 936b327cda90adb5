#pragma once

#include <utility>

#include "crypto/platform/cng_api.h"

namespace tamble {

/// Owns a handle of the Windows cryptography libraries. `kClose` is called with it, followed by `kFlags`.
template <class Handle, auto& kClose, ULONG... kFlags>
class CryptoHandle {
 public:
  CryptoHandle() = default;
  explicit CryptoHandle(Handle handle) : handle(handle) {}
  CryptoHandle(CryptoHandle&& other) noexcept : handle(other.Detach()) {}
  CryptoHandle& operator=(CryptoHandle&& other) noexcept {
    const Handle taken = other.Detach();
    *Receive() = taken;
    return *this;
  }
  ~CryptoHandle() { Close(); }

  Handle Get() const { return handle; }
  explicit operator bool() const { return handle != Handle(); }

  /// Closes the present handle and gives the place for a function to put a new one.
  Handle* Receive() {
    Close();
    return &handle;
  }

  Handle Detach() { return std::exchange(handle, Handle()); }

  void Close() {
    if (*this) kClose(Detach(), kFlags...);
  }

 private:
  Handle handle{};
};

using BCryptAlgorithm = CryptoHandle<BCRYPT_ALG_HANDLE, CngApi::BCryptCloseAlgorithmProvider, 0>;
using BCryptHashObject = CryptoHandle<BCRYPT_HASH_HANDLE, CngApi::BCryptDestroyHash>;
using BCryptKey = CryptoHandle<BCRYPT_KEY_HANDLE, CngApi::BCryptDestroyKey>;
using BCryptSecret = CryptoHandle<BCRYPT_SECRET_HANDLE, CngApi::BCryptDestroySecret>;
/// A provider, a key or a secret.
using NCryptObject = CryptoHandle<NCRYPT_HANDLE, CngApi::NCryptFreeObject>;

}  // namespace tamble
