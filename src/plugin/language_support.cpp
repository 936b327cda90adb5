// The little that the DLL needs of the C++ run-time library. The library's own versions bring in its exception
// machinery, which is over 100 KB of code and allocates a pool at every load that it never frees.
// Only Tamble2.dll links this file; the test programs use exceptions.

#include <cxxabi.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string_view>

#include "framework/platform/windows.h"

const std::nothrow_t std::nothrow{};

// There is deliberately no throwing `new`: running out of memory is a Status.
void* operator new(size_t size, const std::nothrow_t&) noexcept { return std::malloc(size != 0 ? size : 1); }
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete[](void* block, size_t) noexcept { std::free(block); }

// A broken precondition of the standard library, such as substr() beyond the end.
void std::__throw_out_of_range_fmt(const char*, ...) { std::abort(); }

namespace __cxxabiv1 {
namespace {

// The guard of a function-local static. The compiler tests the first byte; the second is ours.
std::atomic_ref<uint8_t> Done(__guard* guard) { return std::atomic_ref(reinterpret_cast<uint8_t*>(guard)[0]); }
std::atomic_ref<uint8_t> Claimed(__guard* guard) { return std::atomic_ref(reinterpret_cast<uint8_t*>(guard)[1]); }

}  // namespace

int __cxa_guard_acquire(__guard* guard) {
  if (Claimed(guard).exchange(1) == 0) return 1;
  while (Done(guard) == 0) Sleep(1);
  return 0;
}

void __cxa_guard_release(__guard* guard) noexcept { Done(guard) = 1; }

void __cxa_pure_virtual() { std::abort(); }

}  // namespace __cxxabiv1
