#pragma once

#include <array>
#include <bit>
#include <cstddef>

#include "pk/limbs.h"

// Scalar multiplication in any group, four bits at a time, without a branch or a table index that depends on a scalar.
// A Group has a Point made of limbs alone, Identity(), Add(p, q) and Double(p).

namespace tamble {

/// The multiples 0 to 15 of a point.
template <class Group>
class WindowTable {
 public:
  using Point = typename Group::Point;
  static constexpr unsigned kBits = 4;

  WindowTable(const Group& group, const Point& point) {
    entries[0] = std::bit_cast<Entry>(group.Identity());
    entries[1] = std::bit_cast<Entry>(point);
    for (size_t i = 2; i < entries.size(); i += 2) {
      const Point even = group.Double(std::bit_cast<Point>(entries[i / 2]));
      entries[i] = std::bit_cast<Entry>(even);
      entries[i + 1] = std::bit_cast<Entry>(group.Add(even, point));
    }
  }

  /// Reads every entry.
  Point Select(Limb digit) const {
    Entry chosen{};
    for (Limb i = 0; i < entries.size(); ++i) {
      const Limb mask = LimbIsZero(i ^ digit);
      for (size_t j = 0; j < chosen.size(); ++j) chosen[j] |= entries[i][j] & mask;
    }
    return std::bit_cast<Point>(chosen);
  }

 private:
  using Entry = std::array<Limb, sizeof(Point) / sizeof(Limb)>;

  std::array<Entry, 1 << kBits> entries;
};

/// One product of a sum.
template <class Group>
struct Multiple {
  WindowTable<Group> table;
  ConstLimbs scalar;
};

/// The products, whose scalars are equally long, share their doublings.
template <class Group, size_t kCount>
typename Group::Point SumOfMultiples(const Group& group, const Multiple<Group> (&terms)[kCount]) {
  constexpr unsigned kBits = WindowTable<Group>::kBits;
  auto sum = group.Identity();
  for (size_t position = terms[0].scalar.size() * kLimbBits; position > 0;) {
    position -= kBits;
    for (unsigned i = 0; i < kBits; ++i) sum = group.Double(sum);
    for (const auto& term : terms) sum = group.Add(sum, term.table.Select(LimbBits(term.scalar, position, kBits)));
  }
  return sum;
}

/// k P
template <class Group>
typename Group::Point ScalarMul(const Group& group, const typename Group::Point& p, ConstLimbs k) {
  const Multiple<Group> terms[] = {{{group, p}, k}};
  return SumOfMultiples(group, terms);
}

/// k P + l Q
template <class Group>
typename Group::Point DoubleScalarMul(const Group& group, const typename Group::Point& p, ConstLimbs k,
                                      const typename Group::Point& q, ConstLimbs l) {
  const Multiple<Group> terms[] = {{{group, p}, k}, {{group, q}, l}};
  return SumOfMultiples(group, terms);
}

}  // namespace tamble
