#pragma once

// Wine lacks most of CNG's key functions. This stand-in reads and writes blobs by the toolchain's own structures,
// computes with the library's own code, and keeps count of its handles.

#include <set>
#include <string>

#include "support/crypto.h"

namespace tamble {

/// Gives a lambda without captures the parameters and the calling convention of an entry point.
template <class Lambda, class Result, class... Parameters, LONG kResultWhenMissing>
auto StandInFor(const EntryPoint<Result(WINAPI*)(Parameters...), kResultWhenMissing>&, Lambda) {
  struct Thunk {
    static Result WINAPI Call(Parameters... arguments) { return Lambda()(arguments...); }
  };
  return &Thunk::Call;
}

/// Fills CngApi until the end of the scope, and checks then that every handle was freed exactly once.
class FakeCng {
 public:
  static constexpr Status kInjectedFailure{0x1234};

  /// The call with that number, counted from 1, fails. Calls that free a handle do not count.
  explicit FakeCng(int failingCall = 0);
  /// Fakes only the key storage provider, so that the real hashes and ciphers stay.
  struct KeyStorageOnly {};
  explicit FakeCng(KeyStorageOnly);
  ~FakeCng();

  int calls = 0;
  int failingCall;
  /// The latest smart-card PIN, as bytes.
  std::string pin;

  /// The keys on disk: each one's name, and whether it is the machine's.
  using StoredKey = std::pair<std::wstring, bool>;
  std::set<StoredKey> storedKeys;

  /// What CryptAcquireCertificatePrivateKey answers, for a certificate context that points to this record.
  struct Certificate {
    const wchar_t* algorithm;
    DWORD keySpec;
    bool callerFrees;
    bool exportable;
  };
};

}  // namespace tamble
