// The input is a signature, as a peer may send it. Its r and s then test the identities of division and exponentiation.

#include "pk/big_int.h"
#include "pk/der_signature.h"

using namespace tamble;

namespace {

void Require(bool holds) {
  if (!holds) __builtin_trap();
}

// Checks that quotient * b + remainder gives back a. A zero b must still let all three calls
// succeed, but their result is not compared.
void CheckArithmetic(const BigInt& a, const BigInt& b) {
  BigInt quotient;
  BigInt remainder;
  BigInt result;
  Require(a.DivRem(b, quotient, remainder).Ok() && quotient.Mul(b, result).Ok() && result.Add(remainder, result).Ok());
  Require(b.IsZero() || result.Equals(a));
  if (b.Sign() <= 0) return;
  Require(remainder.Compare(b) < 0);

  // The exponent has 37 bits, five ones and two ones with 30 zeros between them, and both ways of
  // exponentiation must agree on it.
  const BigInt exponent(0x1F'0000'0003);
  BigInt expected;
  Require(a.ModPow(exponent, b, result).Ok() && a.ModPowBinary(exponent, b, expected).Ok() && result.Equals(expected));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kValueLength = 66;
  ByteBuffer raw;
  if (SignatureDerToRaw({data, size}, kValueLength, raw).Ok() && raw.Length() == 2 * kValueLength) {
    ByteBuffer der;
    ByteBuffer again;
    Require(SignatureRawToDer(raw, der).Ok() && SignatureDerToRaw(der, kValueLength, again).Ok() && again.Equals(raw));
  }

  SignaturePair pair;
  BigInt r;
  BigInt s;
  if (!ParseDerSignature({data, size}, pair)) return 0;
  // Signed reading lets r and s be negative or zero, hence the tests of b's sign in
  // CheckArithmetic.
  Require(r.SetSignedBytes(pair.r).Ok() && s.SetSignedBytes(pair.s).Ok());
  CheckArithmetic(r, s);
  return 0;
}
