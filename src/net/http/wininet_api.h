#pragma once

#include "crypto/platform/entry_point.h"

namespace tamble {

/// The functions of wininet.dll, bound while the module is loaded. A missing one fails. Their types are spelt out
/// because wininet.h cannot share a file with winhttp.h.
struct WinInetApi {
  using StatusCallback = void(CALLBACK*)(HANDLE, DWORD_PTR, DWORD, void*, DWORD);

  static void Load() { boundLibrary.Load(); }
  static void Unload() { boundLibrary.Unload(); }

  static inline EntryPoint<HANDLE(WINAPI*)(LPCSTR, DWORD, LPCSTR, LPCSTR, DWORD)> InternetOpenA;
  static inline EntryPoint<StatusCallback(WINAPI*)(HANDLE, StatusCallback)> InternetSetStatusCallback;
  static inline EntryPoint<HANDLE(WINAPI*)(HANDLE, LPCSTR, WORD, LPCSTR, LPCSTR, DWORD, DWORD, DWORD_PTR)>
      InternetConnectA;
  static inline EntryPoint<HANDLE(WINAPI*)(HANDLE, LPCSTR, LPCSTR, LPCSTR, LPCSTR, LPCSTR*, DWORD, DWORD_PTR)>
      HttpOpenRequestA;
  static inline EntryPoint<BOOL(WINAPI*)(HANDLE, DWORD, void*, DWORD*)> InternetQueryOptionA;
  static inline EntryPoint<BOOL(WINAPI*)(HANDLE, DWORD, const void*, DWORD)> InternetSetOptionA;
  static inline EntryPoint<BOOL(WINAPI*)(HANDLE, LPCSTR, DWORD, DWORD)> HttpAddRequestHeadersA;
  static inline EntryPoint<BOOL(WINAPI*)(HANDLE, LPCSTR, DWORD, const void*, DWORD)> HttpSendRequestA;
  static inline EntryPoint<BOOL(WINAPI*)(HANDLE, DWORD, void*, DWORD*, DWORD*)> HttpQueryInfoA;
  static inline EntryPoint<BOOL(WINAPI*)(HANDLE, void*, DWORD, DWORD*)> InternetReadFile;
  static inline EntryPoint<BOOL(WINAPI*)(HANDLE)> InternetCloseHandle;

 private:
  static BoundLibrary boundLibrary;
};

}  // namespace tamble
