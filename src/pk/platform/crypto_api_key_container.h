#pragma once

#include "crypto/platform/cng_handles.h"
#include "framework/byte_buffer.h"

namespace tamble {

/// An open CryptoAPI key container, and the key that its user imports into it.
class CryptoApiKeyContainer {
 public:
  /// Releases, then takes "name:type", or a name alone: its type is that of AES or DSS if it says so, else RSA.
  Status SetProvider(std::string_view text);

  /// Tries the user's key sets, then the machine's; with `create`, a container that is missing there is made.
  /// kKeyContainerUnavailable when all fail. After CRYPT_DELETEKEYSET nothing is open.
  Status Acquire(std::string_view providerText, std::string_view containerName, DWORD flags, bool create);
  void Release();

  HCRYPTPROV ProviderHandle() const { return provider.Get(); }
  DWORD ProviderType() const { return providerType; }
  std::string_view ProviderName() const { return providerName.Text(); }
  /// CRYPT_MACHINE_KEYSET if the container was found among the machine's key sets, else 0.
  DWORD KeySetFlag() const { return keySetFlag; }

  HCRYPTKEY KeyHandle() const { return key.Get(); }
  /// Where CryptImportKey is to put the key.
  HCRYPTKEY* ReceiveKey() { return key.Receive(); }

 private:
  bool TryAcquire(const ByteBuffer& containerName, DWORD flags);

  CryptoHandle<HCRYPTPROV, CngApi::CryptReleaseContext, 0> provider;
  /// After the provider, because it must be destroyed first.
  CryptoHandle<HCRYPTKEY, CngApi::CryptDestroyKey> key;
  DWORD providerType = PROV_RSA_FULL;
  DWORD keySetFlag = 0;
  ByteBuffer providerName;
};

/// Closes a temporary store. If importing it `createdContainers`, it first deletes every certificate with its
/// container.
void DeleteStoreKeyContainers(bool createdContainers, HCERTSTORE store);

}  // namespace tamble
