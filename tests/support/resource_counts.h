#pragma once

// What the process holds, for tests that look for leaks. Wine answers few of the direct questions, so these count.

#include "framework/platform/windows.h"

#include <vector>

namespace tamble {

/// Kernel handles, sockets among them. Freed values are used again, so a leak shows among the low ones.
inline int CountOpenHandles() {
  int count = 0;
  for (uintptr_t value = 4; value <= 4096; value += 4) {
    if (DWORD flags = 0; GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++count;
  }
  return count;
}

inline int CountFreeTlsSlots() {
  std::vector<DWORD> slots;
  for (DWORD slot = 0; (slot = TlsAlloc()) != TLS_OUT_OF_INDEXES;) slots.push_back(slot);
  for (const DWORD slot : slots) TlsFree(slot);
  return static_cast<int>(slots.size());
}

/// The bytes in use on all the heaps of the process.
inline int64_t CountHeapBytes() {
  HANDLE heaps[256];
  const DWORD count = std::min<DWORD>(GetProcessHeaps(std::size(heaps), heaps), std::size(heaps));
  int64_t bytes = 0;
  for (DWORD i = 0; i < count; ++i) {
    for (PROCESS_HEAP_ENTRY entry{}; HeapWalk(heaps[i], &entry);) {
      if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0) bytes += entry.cbData;
    }
  }
  return bytes;
}

/// The processor time that the process has spent, in user and kernel mode.
inline int64_t CountCpuMilliseconds() {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return -1;
  const auto ticks = [](const FILETIME& time) {
    return (static_cast<int64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime) / 10'000;
  };
  return ticks(kernel) + ticks(user);
}

}  // namespace tamble
