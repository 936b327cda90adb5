#pragma once

namespace tamble {

/// The Config settings that hold for every component of the process. They are read and written without a lock.
struct ProcessSettings {
  /// Every buffer is zeroed before its storage is released.
  static inline bool ZeroMemory = false;
  /// Requests for the default provider stay on our own algorithms.
  static inline bool UseInternalCryptoAPI = false;
  /// FIPS mode: only the platform's provider, and only approved algorithms.
  static inline bool UseFIPSCompliantAPI = false;
  static inline bool Allow3DESInFIPS = false;
};

}  // namespace tamble
