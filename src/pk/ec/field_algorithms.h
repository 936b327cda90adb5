#pragma once

#include <array>
#include <optional>

#include "framework/bytes.h"
#include "pk/limbs.h"

// What follows from the basic operations of PrimeField and SpecialField alike.

namespace tamble {

template <class Field>
using ElementOf = typename Field::Element;

template <class Field>
ElementOf<Field> SmallElement(const Field& field, Limb value) {
  return field.Enter({&value, 1});
}

template <class Field>
ElementOf<Field> Negate(const Field& field, const ElementOf<Field>& a) {
  return field.Sub({}, a);
}

template <class Field>
ElementOf<Field> Twice(const Field& field, const ElementOf<Field>& a) {
  return field.Add(a, a);
}

template <class Field>
bool AreEqual(const Field& field, const ElementOf<Field>& a, const ElementOf<Field>& b) {
  return field.IsZero(field.Sub(a, b)) != 0;
}

/// Whether a plain number is below p.
template <class Field, size_t kLimbs>
bool IsReduced(const Field& field, const std::array<Limb, kLimbs>& number) {
  std::array<Limb, kLimbs> difference;
  return SubLimbs(difference, number, field.Modulus()) != 0;
}

/// The least i with a^(2^i) = 1, for an element that has one.
template <class Field>
unsigned SquaringsToOne(const Field& field, ElementOf<Field> a) {
  unsigned count = 0;
  for (; !AreEqual(field, a, field.One()); ++count) a = field.Square(a);
  return count;
}

/// A square root by the method of Tonelli and Shanks, which is a single power when p = 3 mod 4. For public values only.
template <class Field>
std::optional<ElementOf<Field>> SquareRoot(const Field& field, const ElementOf<Field>& a) {
  if (field.IsZero(a)) return a;

  /// p - 1 = (2 half + 1) 2^s
  ElementOf<Field> halfLimbs{};
  const Limbs half = Limbs(halfLimbs).first(field.Modulus().size());
  ShiftLimbsRight(half, field.Modulus(), 1);
  unsigned s = 1;
  for (; (half[0] & 1) == 0; ++s) ShiftLimbsRight(half, half, 1);
  ShiftLimbsRight(half, half, 1);

  /// root^2 = a error throughout, and the order of the error, a power of two, falls in each round.
  const auto power = field.Pow(a, half);
  auto root = field.Mul(a, power);
  auto error = field.Mul(root, power);
  unsigned order = SquaringsToOne(field, error);
  if (order == 0) return root;
  if (order == s) return std::nullopt;

  auto unity = field.One();  // To be a root of unity of order 2^s.
  for (Limb candidate = 2; SquaringsToOne(field, unity) != s; ++candidate) {
    const auto z = SmallElement(field, candidate);
    unity = field.Mul(z, field.Square(field.Pow(z, half)));
  }
  for (; order > 0; order = SquaringsToOne(field, error)) {
    for (; s > order + 1; --s) unity = field.Square(unity);
    root = field.Mul(root, unity);
    error = field.Mul(error, field.Square(unity));
  }
  return root;
}

/// The square root whose lowest bit is the given one. Zero is its own root either way.
template <class Field>
std::optional<ElementOf<Field>> SquareRootWithParity(const Field& field, const ElementOf<Field>& a, bool odd) {
  const auto root = SquareRoot(field, a);
  if (!root || ((field.Leave(*root)[0] & 1) != 0) == odd) return root;
  return Negate(field, *root);
}

}  // namespace tamble
