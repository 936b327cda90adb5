#include "framework/position_index.h"

#include <limits>

#include "framework/text.h"

namespace tamble {
namespace {

// FNV-1a, 64 bits: the offset basis and the prime that its authors publish (Fowler, Noll and Vo).
constexpr uint64_t kFnvOffsetBasis = 0xCBF29CE484222325;
constexpr uint64_t kFnvPrime = 0x100000001B3;
// Fed after each text: no byte has this value, so that "ab" + "c" hashes apart from "a" + "bc".
constexpr uint64_t kEndOfText = 0x100;

// The multipliers of the finaliser of SplitMix64 (Steele, Lea and Flood, 2014), with its shifts of 30, 27 and 31 in
// `Mix`: together they make each bit of the result depend on every bit of the input. FNV-1a alone leaves its low
// bits, which choose a slot, weak.
constexpr uint64_t kMixFirst = 0xBF58476D1CE4E5B9;
constexpr uint64_t kMixSecond = 0x94D049BB133111EB;

uint64_t Mix(uint64_t hash) {
  hash = (hash ^ (hash >> 30)) * kMixFirst;
  hash = (hash ^ (hash >> 27)) * kMixSecond;
  return hash ^ (hash >> 31);
}

/// Room for twice as many, so that chains stay short.
constexpr size_t kLeastSlots = 64;

size_t SlotsFor(size_t count) {
  size_t slots = kLeastSlots;
  while (slots < 2 * count) slots *= 2;
  return slots;
}

}  // namespace

uint64_t HashIgnoringCase(uint64_t seed, std::initializer_list<std::string_view> texts) {
  uint64_t hash = kFnvOffsetBasis ^ seed;
  for (const std::string_view text : texts) {
    for (const char c : text) hash = (hash ^ static_cast<uint8_t>(ToLowerAscii(c))) * kFnvPrime;
    hash = (hash ^ kEndOfText) * kFnvPrime;
  }
  return Mix(hash);
}

Status PositionIndex::Reset(size_t expected) {
  Clear();
  return slots.SetCount(SlotsFor(expected));
}

Status PositionIndex::Add(uint64_t hash, size_t position) {
  if (position >= std::numeric_limits<uint32_t>::max()) return kOutOfMemory;
  if (slots.Count() < SlotsFor(count + 1)) {
    Vector<Slot> grown;
    TRY(grown.SetCount(SlotsFor(count + 1)));
    for (const Slot& slot : slots) {
      if (slot.IsTaken()) Place(grown, slot);
    }
    slots = std::move(grown);
  }
  Place(slots, {.position = static_cast<uint32_t>(position + 1), .hash = static_cast<uint32_t>(hash)});
  ++count;
  return kOk;
}

void PositionIndex::Place(Vector<Slot>& into, Slot slot) {
  const size_t mask = into.Count() - 1;
  size_t at = slot.hash & mask;
  while (into[at].IsTaken()) at = (at + 1) & mask;
  into[at] = slot;
}

}  // namespace tamble
