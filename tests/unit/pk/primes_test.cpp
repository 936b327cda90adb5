/*
 * Checks the search for primes against plain trial division, which serves as the reference and so
 * keeps the compared numbers to 33 bits. The random source is an argument of the code under test:
 * a real one covers ranges and lengths, and one stuck at all ones makes trials countable and a
 * hopeless draw repeatable.
 */
#include "pk/primes.h"

#include "pk/montgomery.h"
#include "pk/prime_sieve.h"
#include "pk/random_number.h"
#include "support/test.h"

namespace tamble {
namespace {

// Below 4 the loop does not run, so the last line alone decides: it refuses 1, 0 and negative
// numbers.
bool IsPrimeByDivision(int64_t n) {
  for (int64_t divisor = 2; divisor * divisor <= n; ++divisor) {
    if (n % divisor == 0) return false;
  }
  return n > 1;
}

// Gives all ones, and counts its draws.
struct StuckSource : RandomSource {
  Status Generate(MutableByteView bytes) override {
    ++draws;
    std::fill(bytes.begin(), bytes.end(), 0xFF);
    return kOk;
  }
  int draws = 0;
};

TEST_CASE("the sieve yields exactly the primes of a progression, across its windows") {
  // The limit is itself a term, 3 + 4 * 50'000, and a prime, so the sieve must include its upper
  // end.
  const BigInt limit(200'003);
  const BigInt step(4);
  ProgressionSieve sieve(BigInt(3), limit, step);
  std::vector<Limb> expected;
  std::vector<Limb> yielded;
  for (Limb n = 3; n <= 200'003; n += 4) {
    if (IsPrimeByDivision(n)) expected.push_back(n);
  }
  BigInt value;
  for (bool found = true; sieve.Next(value, found).Ok() && found;) yielded.push_back(value.GetLimb(0));
  CHECK(yielded == expected);
}

TEST_CASE("the Fermat test knows small numbers and tries long ones less often") {
  RandomSource source;
  bool isPrime = false;
  for (int64_t n = -3; n < 200; ++n) {
    REQUIRE_OK(IsProbablePrime(BigInt(n), 100, source, isPrime));
    // The test is expected to say no to 2, although it is prime.
    CHECK_MESSAGE(isPrime == (n != 2 && IsPrimeByDivision(n)), n);
  }
  // The upper end of a bit length is all ones, here a Mersenne prime. Each trial draws once: 521
  // bits need 16 trials, unless the limit of 5 cuts them.
  for (const auto& [mersenneBits, limit, trials] :
       {std::tuple{127, 100, 43}, {521, 100, 16}, {521, 5, 5}, {1279, 9, 4}}) {
    BigInt lower;
    BigInt prime;
    StuckSource counted;
    REQUIRE_OK(RangeOfBitLength(mersenneBits, lower, prime));
    REQUIRE_OK(IsProbablePrime(prime, limit, counted, isPrime));
    CHECK(isPrime);
    CHECK_EQ(counted.draws, trials);
  }
}

TEST_CASE("prime searches keep to their range and progression, and end when there is no prime") {
  RandomSource source;
  BigInt prime;
  bool found = false;
  const BigInt seven(7);
  // The terms are 36, 43, 50, 57 and 64, and 43 is the one prime. The range after it lies between
  // the primes 113 and 127.
  REQUIRE_OK(RandomPrimeInRange(BigInt(30), BigInt(70), {BigIntOne, seven}, source, prime, found));
  CHECK((found && prime.Equals(BigInt(43))));
  REQUIRE_OK(RandomPrimeInRange(BigInt(114), BigInt(126), kAllNumbers, source, prime, found));
  CHECK_FALSE(found);
  for (const size_t bits : {2, 8, 33}) {
    REQUIRE_OK(RsaPrime(bits, 100, source, prime));
    CHECK_EQ(prime.BitLength(), bits);
    CHECK(IsPrimeByDivision(int64_t{prime.GetLimb(1)} << 32 | prime.GetLimb(0)));
  }
}

TEST_CASE("random numbers have their exact length, and scalars cover their range and no more") {
  RandomSource source;
  BigInt number;
  for (const size_t bits : {1, 31, 32, 33, 64, 65}) {
    REQUIRE_OK(RandomBigNumber(number, bits, source));
    CHECK_EQ(number.BitLength(), bits);
  }
  const Limb order[] = {5, 0};
  Limb scalar[2];
  unsigned seen = 0;
  for (int draw = 0; draw < 200; ++draw) {
    REQUIRE_OK(RandomScalar(scalar, order, source));
    // Shifts bind tighter than |, so bit n records the scalar n. The mask 0b11110 means that 1 to
    // 4 all came up and 0 did not.
    seen |= 1U << scalar[0] | scalar[1];
  }
  CHECK_EQ(seen, 0b11110);
  StuckSource stuck;
  // All ones is out of range even when cut to the three bits of 5, so the draws must give up.
  CHECK_EQ(RandomScalar(scalar, order, stuck), kFailed);
}

TEST_CASE("fixed-width numbers refuse what they cannot hold") {
  FixedBigNum number;
  CHECK_OK(number.Load(std::vector<uint8_t>(1536, 0xFF)));
  CHECK_EQ(number.Load(std::vector<uint8_t>(1537, 0xFF)), Status(StatusArea::kPublicKey, 20480));
  CHECK_EQ(Montgomery().Init(FromHex("0000")), Status(StatusArea::kPublicKey, 20481));
}

}  // namespace
}  // namespace tamble
