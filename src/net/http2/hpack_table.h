#pragma once

#include <optional>

#include "framework/byte_buffer.h"
#include "framework/object_array.h"

namespace tamble {

/// A header field whose texts belong to someone else.
struct HpackField {
  std::string_view name;
  std::string_view value;

  bool operator==(const HpackField&) const = default;
  /// What it counts for in a table or a list (RFC 7541, 4.1).
  size_t Size() const {
    constexpr size_t kOverhead = 32;
    return kOverhead + name.size() + value.size();
  }
};

/// A header field with texts of its own. The value may be a credential.
struct HpackEntry {
  ByteBuffer20 name;
  SecureByteBuffer value;

  HpackField Field() const { return {name.Text(), value.Text()}; }
};

using HpackEntryList = ObjectArray<HpackEntry>;

Status AppendField(HpackField field, HpackEntryList& list);

/// The fields that one direction of a connection can name by index: the static ones from 1, and after them the dynamic
/// ones, newest first (RFC 7541, 2.3).
class HpackTable {
 public:
  /// The size at which both ends start. We neither allow nor use a larger one.
  static constexpr uint32_t kMaxLimit = 4096;

  void Init() { *this = {}; }

  /// Nothing for 0, or beyond the last entry. The views last until the table changes.
  std::optional<HpackField> At(size_t index) const;
  /// The lowest index of the field, or of any field of that name; else kNotFound.
  size_t Find(HpackField field) const;
  size_t FindName(std::string_view name) const;

  /// Evicts the oldest entries to stay within the limit. The field may view one of them.
  Status Add(HpackField field);
  /// Evicts as well.
  void SetLimit(uint32_t size);
  uint32_t Limit() const { return limit; }
  size_t DynamicSize() const { return dynamicSize; }

  /// The lowest limit that was set since the last call, if the limit has changed at all.
  std::optional<uint32_t> TakeLowestLimit() { return std::exchange(lowestLimit, {}); }

 private:
  void EvictTo(size_t size);

  HpackEntryList entries;  // Oldest first.
  size_t dynamicSize = 0;
  uint32_t limit = kMaxLimit;
  std::optional<uint32_t> lowestLimit;
};

}  // namespace tamble
