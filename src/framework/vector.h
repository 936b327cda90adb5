#pragma once

#include <algorithm>
#include <cstdlib>
#include <span>

#include "framework/memory.h"
#include "framework/process_settings.h"
#include "framework/status.h"

namespace tamble {

/// A growing array of movable values, for which running out of memory is a Status and leaves the array as it was.
/// Growth moves the elements; ObjectArray keeps them in place. It converts to std::span.
template <class T>
class Vector {
 public:
  Vector() = default;
  Vector(Vector&& other) noexcept { Swap(other); }
  Vector& operator=(Vector&& other) noexcept {
    Vector(std::move(other)).Swap(*this);
    return *this;
  }
  ~Vector() { Clear(); }

  size_t Count() const { return count; }
  bool IsEmpty() const { return count == 0; }
  std::span<const T> View() const { return {items, count}; }
  std::span<T> MutableView() { return {items, count}; }

  T* begin() { return items; }
  T* end() { return items + count; }
  const T* begin() const { return items; }
  const T* end() const { return items + count; }

  /// Null at or beyond the count.
  T* At(size_t index) { return index < count ? items + index : nullptr; }
  const T* At(size_t index) const { return index < count ? items + index : nullptr; }
  /// Null when empty.
  T* Last() { return At(count - 1); }
  const T* Last() const { return At(count - 1); }
  /// For an index that is known to be in range.
  T& operator[](size_t index) { return MutableView()[index]; }
  const T& operator[](size_t index) const { return View()[index]; }

  bool Contains(const T& value) const { return std::find(begin(), end(), value) != end(); }

  Status Reserve(size_t total) {
    if (total <= capacity) return kOk;
    const size_t mostElements = kMaxSize / sizeof(T);
    if (total > mostElements) return kOutOfMemory;
    const size_t newCapacity = std::clamp(2 * capacity, total, mostElements);
    auto* block = static_cast<T*>(std::malloc(newCapacity * sizeof(T)));
    if (block == nullptr) return kOutOfMemory;
    std::uninitialized_move(begin(), end(), block);
    ReleaseStorage();
    items = block;
    capacity = newCapacity;
    return kOk;
  }

  /// Added elements are value-initialised, so numbers are 0.
  Status SetCount(size_t newCount) {
    TRY(Reserve(newCount));
    Truncate(newCount);
    for (; count < newCount; ++count) new (end()) T();
    return kOk;
  }

  /// Keeps at most the first `newCount` elements.
  void Truncate(size_t newCount) {
    while (count > newCount) std::destroy_at(items + --count);
  }

  void Clear() {
    ReleaseStorage();
    items = nullptr;
    count = capacity = 0;
  }

  Status Append(T value) {
    TRY(Reserve(count + 1));
    new (end()) T(std::move(value));
    ++count;
    return kOk;
  }

  /// A new last element to fill in; null when memory runs out.
  T* AppendNew() { return SetCount(count + 1).Ok() ? Last() : nullptr; }

  /// `values` must not view this array.
  Status AppendAll(std::span<const T> values) {
    TRY(Reserve(count + values.size()));
    std::uninitialized_copy(values.begin(), values.end(), end());
    count += values.size();
    return kOk;
  }

  /// An index at or beyond the count appends.
  Status InsertAt(size_t index, T value) {
    TRY(Append(std::move(value)));
    std::rotate(begin() + std::min(index, count - 1), end() - 1, end());
    return kOk;
  }

  /// Does nothing at or beyond the count.
  void RemoveAt(size_t index) {
    if (index >= count) return;
    std::move(begin() + index + 1, end(), begin() + index);
    Truncate(count - 1);
  }

  /// Becomes a deep copy. Elements that cannot be copied plainly provide `Status CopyFrom(const T&)`.
  Status CopyFrom(const Vector& other) {
    Vector copy;
    if constexpr (std::is_copy_constructible_v<T>) {
      TRY(copy.AppendAll(other.View()));
    } else {
      TRY(copy.SetCount(other.count));
      for (size_t i = 0; i < other.count; ++i) TRY(copy[i].CopyFrom(other[i]));
    }
    Swap(copy);
    return kOk;
  }

 private:
  void Swap(Vector& other) {
    std::swap(items, other.items);
    std::swap(count, other.count);
    std::swap(capacity, other.capacity);
  }

  void ReleaseStorage() {
    std::destroy(begin(), end());
    if (ProcessSettings::ZeroMemory) Wipe(static_cast<void*>(items), capacity * sizeof(T));
    std::free(items);
  }

  T* items = nullptr;
  size_t count = 0;
  size_t capacity = 0;
};

using WordVector = Vector<int32_t>;

}  // namespace tamble
