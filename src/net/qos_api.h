#pragma once

#include "crypto/platform/entry_point.h"

namespace tamble {

/// The flow functions of qwave.dll, bound when the socket library starts. A missing one gives FALSE.
struct QosApi {
  struct Version {
    USHORT major;
    USHORT minor;
  };
  using FlowId = ULONG;

  static constexpr DWORD kNonAdaptiveFlow = 2;
  static constexpr int kSetOutgoingDscpValue = 2;

  static void Load() { boundLibrary.Load(); }
  static void Unload() { boundLibrary.Unload(); }

  static inline EntryPoint<BOOL(WINAPI*)(Version*, HANDLE*)> QOSCreateHandle;
  static inline EntryPoint<BOOL(WINAPI*)(HANDLE)> QOSCloseHandle;
  static inline EntryPoint<BOOL(WINAPI*)(HANDLE, SOCKET, const sockaddr*, int, DWORD, FlowId*)> QOSAddSocketToFlow;
  static inline EntryPoint<BOOL(WINAPI*)(HANDLE, SOCKET, FlowId, DWORD)> QOSRemoveSocketFromFlow;
  static inline EntryPoint<BOOL(WINAPI*)(HANDLE, FlowId, int, ULONG, void*, DWORD, OVERLAPPED*)> QOSSetFlow;

 private:
  static BoundLibrary boundLibrary;
};

}  // namespace tamble
