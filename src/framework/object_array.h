#pragma once

#include <iterator>

#include "framework/vector.h"

namespace tamble {

/// A list that owns its elements and never moves them, so pointers to them stay valid and they need not be movable.
/// Running out of memory is a Status, or a null element, and leaves the list as it was.
/// The operations that copy need `Status T::CopyFrom(const T&)`.
template <class T>
class ObjectArray {
  template <class Element>
  struct Iterator {
    using iterator_category = std::forward_iterator_tag;
    using difference_type = std::ptrdiff_t;
    using value_type = T;
    using pointer = Element*;
    using reference = Element&;

    Element& operator*() const { return **slot; }
    Element* operator->() const { return slot->get(); }
    Iterator& operator++() { return *this = {slot + 1}; }
    Iterator operator++(int) { return {slot++}; }
    bool operator==(const Iterator&) const = default;

    const std::unique_ptr<T>* slot = nullptr;
  };

 public:
  size_t Count() const { return slots.Count(); }
  bool IsEmpty() const { return slots.IsEmpty(); }

  Iterator<T> begin() { return {slots.begin()}; }
  Iterator<T> end() { return {slots.end()}; }
  Iterator<const T> begin() const { return {slots.begin()}; }
  Iterator<const T> end() const { return {slots.end()}; }

  /// Null at or beyond the count.
  T* At(size_t index) { return index < Count() ? slots[index].get() : nullptr; }
  const T* At(size_t index) const { return index < Count() ? slots[index].get() : nullptr; }
  /// Null when empty.
  T* Last() { return At(Count() - 1); }
  const T* Last() const { return At(Count() - 1); }
  /// For an index that is known to be in range.
  T& operator[](size_t index) { return *slots[index]; }
  const T& operator[](size_t index) const { return *slots[index]; }

  /// Takes an element over. A null one, as MakeUnique gives when it fails, is kOutOfMemory.
  Status Append(std::unique_ptr<T> element) { return InsertAt(Count(), std::move(element)); }
  /// An index at or beyond the count appends.
  Status InsertAt(size_t index, std::unique_ptr<T> element) {
    return element ? slots.InsertAt(index, std::move(element)) : kOutOfMemory;
  }

  Status AppendCopy(const T& source) { return InsertAt(Count(), source); }
  Status InsertAt(size_t index, const T& source) {
    auto copy = MakeUnique<T>();
    if (copy) TRY(copy->CopyFrom(source));
    return InsertAt(index, std::move(copy));
  }

  /// A new last element to fill in; null when memory runs out.
  T* AppendNew() { return Append(MakeUnique<T>()).Ok() ? Last() : nullptr; }

  Status SetCount(size_t newCount) {
    const size_t oldCount = Count();
    TRY(slots.Reserve(newCount));
    while (Count() < newCount) {
      if (AppendNew() != nullptr) continue;
      Truncate(oldCount);
      return kOutOfMemory;
    }
    Truncate(newCount);
    return kOk;
  }

  /// Keeps at most the first `newCount` elements.
  void Truncate(size_t newCount) { slots.Truncate(newCount); }
  /// Does nothing at or beyond the count.
  void RemoveAt(size_t index) { slots.RemoveAt(index); }
  void Clear() { slots.Clear(); }

  Status CopyFrom(const ObjectArray& other) {
    ObjectArray copy;
    for (const T& element : other) TRY(copy.AppendCopy(element));
    *this = std::move(copy);
    return kOk;
  }

 private:
  Vector<std::unique_ptr<T>> slots;
};

}  // namespace tamble
