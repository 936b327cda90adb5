#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "framework/vector.h"

namespace tamble {

/// A hash of texts, folded to ASCII lower case, so that texts that differ in case alone collide. A random `seed` keeps
/// whoever chooses the texts from choosing their collisions too.
uint64_t HashIgnoringCase(uint64_t seed, std::initializer_list<std::string_view> texts);

/// Finds positions in a list kept elsewhere by the hash of what lies at them, in constant time for hashes that are
/// spread well. It holds positions and hashes only; the caller's `matches` tells apart the positions of one hash.
class PositionIndex {
 public:
  /// Makes it empty, with room for `count` positions before it has to grow. It stays empty if that room cannot be had.
  Status Reset(size_t count);
  bool IsEmpty() const { return count == 0; }
  void Clear() {
    slots.Clear();
    count = 0;
  }

  /// Adds a position under its hash. Running out of memory leaves the index as it was.
  Status Add(uint64_t hash, size_t position);

  /// The least of the positions added under `hash` for which `matches(position)` holds.
  template <typename Matches>
  std::optional<size_t> Find(uint64_t hash, Matches matches) const {
    std::optional<size_t> least;
    if (slots.IsEmpty()) return least;
    const size_t mask = slots.Count() - 1;
    for (size_t at = hash & mask; slots[at].IsTaken(); at = (at + 1) & mask) {
      const Slot& slot = slots[at];
      const size_t position = slot.position - 1;
      if (slot.hash == static_cast<uint32_t>(hash) && (!least || position < *least) && matches(position)) {
        least = position;
      }
    }
    return least;
  }

 private:
  /// Open addressing with linear probing. A slot keeps the low bits of the hash, which are all that a table of up to
  /// 2^32 slots uses, so that it can grow alone, and so that `matches` is asked only about likely positions.
  struct Slot {
    uint32_t position = 0;  // The position + 1, or 0 when the slot is free.
    uint32_t hash = 0;

    bool IsTaken() const { return position != 0; }
  };

  static void Place(Vector<Slot>& into, Slot slot);

  Vector<Slot> slots;
  size_t count = 0;
};

}  // namespace tamble
