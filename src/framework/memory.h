#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace tamble {

/// No buffer or list grows beyond this many bytes, so sums of two sizes cannot overflow, even in 32 bits.
inline constexpr size_t kMaxSize = 0x7FFFFFFF;

/// What the searches of buffers, texts and lists give when there is no match.
inline constexpr size_t kNotFound = static_cast<size_t>(-1);

/// Like std::make_unique, but null when memory runs out.
template <class T, class... Arguments>
std::unique_ptr<T> MakeUnique(Arguments&&... arguments) {
  return std::unique_ptr<T>(new (std::nothrow) T(std::forward<Arguments>(arguments)...));
}

/// Zeroes memory with a store that the compiler cannot drop.
inline void Wipe(void* memory, size_t size) {
  if (size == 0) return;
  std::memset(memory, 0, size);
  asm volatile("" : : "r"(memory) : "memory");
}

/// Zeroes an array or a plain record that held a secret.
template <class T>
requires(std::is_trivially_copyable_v<T> && !std::is_pointer_v<T>) void Wipe(T& object) {
  Wipe(&object, sizeof object);
}

}  // namespace tamble
