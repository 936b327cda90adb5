/*
 * Derives a tag from a password by filling a matrix of 1 KiB blocks, each mixed from its
 * predecessor in the lane and one other finished block. The parameters are checked first, because
 * the matrix divides by the number of lanes and each lane needs room for its seeded blocks. A
 * Matrix must then go through Allocate, Seed, Fill and Extract in that order. BLAKE2b condenses
 * the inputs into the first two blocks of each lane, Fill computes the others slice by slice, and
 * Extract hashes the XOR of the lanes' last blocks into the tag.
 */
#include "crypto/kdf/argon2.h"

#include "crypto/crypto_status.h"
#include "crypto/hash/blake2b.h"
#include "crypto/wiped.h"
#include "framework/vector.h"

namespace tamble {
namespace {

constexpr uint32_t kVersion = 0x13;
constexpr uint32_t kSlices = 4;
constexpr uint32_t kSeededBlocks = 2;
constexpr int32_t kShortestTag = 4;

constexpr size_t kBlockWords = 128;
using Block = std::array<uint64_t, kBlockWords>;
using BlockBytes = std::array<uint8_t, sizeof(Block)>;
using Digest = std::array<uint8_t, Blake2b::kLongestDigest>;

void HashNumber(Blake2b& hash, size_t number) {
  std::array<uint8_t, 4> bytes;
  StoreLE(number, bytes);
  hash.Update(bytes);
}

// H', whose output has any length (RFC 9106, 3.3).
void Argon2HashPrime(ByteView input, MutableByteView out) {
  // Reads `out` by reference, so the digest length follows what is still to be written. Within the
  // loop it must therefore be called after `out` has been shortened.
  const auto nextHash = [&out] { return Blake2b(std::min(out.size(), Blake2b::kLongestDigest)); };
  Wiped<Blake2b> hash = nextHash();
  HashNumber(hash, out.size());
  hash.Update(input);
  // Each round but the last gives out only half of its digest and feeds the whole of it to the
  // next. A tag of 100 bytes takes 32 and 32, then a final digest of 36; a block of 1024 takes 30
  // halves and a final 64.
  while (out.size() > Blake2b::kLongestDigest) {
    Wiped<Digest> digest;
    hash.Final(digest);
    std::copy_n(digest.begin(), digest.size() / 2, out.begin());
    out = out.subspan(digest.size() / 2);
    hash = nextHash();
    hash.Update(digest);
  }
  hash.Final(out);
}

// H_0 (RFC 9106, 3.2).
void HashParameters(const Argon2Parameters& p, MutableByteView digest) {
  Wiped<Blake2b> hash;
  // The memory goes in as it was asked for, not as the matrix rounds it, so two sizes that give
  // the same matrix still give different tags.
  for (const int32_t number : {p.lanes, p.tagLength, p.memory, p.passes}) HashNumber(hash, number);
  HashNumber(hash, kVersion);
  HashNumber(hash, static_cast<size_t>(p.type));
  for (const ByteView item : {p.password, p.salt, p.secret, p.associatedData}) {
    HashNumber(hash, item.size());
    hash.Update(item);
  }
  hash.Final(digest);
}

void XorInto(Block& target, const Block& source) {
  for (size_t i = 0; i < kBlockWords; ++i) target[i] ^= source[i];
}

// The permutation P over eight pairs of words that lie `stride` words apart.
void Permute(uint64_t* first, size_t stride) {
  std::array<uint64_t, 16> v;
  // With stride 2 this takes 16 adjacent words, a row. With stride 16 it takes a column: column 1
  // is words 2, 3, 18, 19 and so on up to 114, 115.
  for (size_t i = 0; i < v.size(); ++i) v[i] = first[i / 2 * stride + i % 2];
  Blake2bRound(v, [](uint64_t x, uint64_t y, size_t) { return x + y + 2 * (x & UINT32_MAX) * (y & UINT32_MAX); });
  for (size_t i = 0; i < v.size(); ++i) first[i / 2 * stride + i % 2] = v[i];
}

// Adds the compression G(x, y) to `target` (RFC 9106, 3.5).
void AddCompression(const Block& x, const Block& y, Block& target) {
  Wiped<Block> mixed = x;
  XorInto(mixed, y);
  // The target receives the XOR of the inputs before and after the permutations. It keeps its old
  // contents in the sum, as later passes require, so the first pass relies on blocks that start as
  // zero.
  XorInto(target, mixed);
  for (size_t row = 0; row < 8; ++row) Permute(&mixed[16 * row], 2);
  for (size_t column = 0; column < 8; ++column) Permute(&mixed[2 * column], 16);
  XorInto(target, mixed);
}

struct Segment {
  uint32_t pass;
  uint32_t slice;
  uint32_t lane;
};

// The memory: one row of blocks for each lane, cut into four slices.
class Matrix {
 public:
  // Needs parameters that AreValid accepts. Memory is rounded down to whole segments: 1000 KiB in
  // 3 lanes gives segments of 83 blocks, lanes of 332 and 996 blocks in all. The initialisers
  // build on one another, so the fields must stay declared in this order.
  explicit Matrix(const Argon2Parameters& parameters)
      : type(parameters.type),
        passes(parameters.passes),
        lanes(parameters.lanes),
        segmentLength(parameters.memory / (kSlices * lanes)),
        laneLength(kSlices * segmentLength) {}
  ~Matrix() { Wipe(blocks.begin(), blocks.Count() * sizeof(Block)); }

  Status Allocate() { return blocks.SetCount(lanes * laneLength); }

  void Seed(const Argon2Parameters& parameters) {
    Wiped<std::array<uint8_t, sizeof(Digest) + 8>> seed;
    HashParameters(parameters, {seed.data(), sizeof(Digest)});
    Wiped<BlockBytes> bytes;
    for (uint32_t lane = 0; lane < lanes; ++lane) {
      for (uint32_t column = 0; column < kSeededBlocks; ++column) {
        // Only the last eight bytes change from block to block, the column before the lane, so the
        // costly part of the seed is hashed once.
        StoreLE32(column, &seed[sizeof(Digest)]);
        StoreLE32(lane, &seed[sizeof(Digest) + 4]);
        Argon2HashPrime(seed, bytes);
        for (size_t i = 0; i < kBlockWords; ++i) At(lane, column)[i] = LoadLE64(&bytes[8 * i]);
      }
    }
  }

  void Fill() {
    for (uint32_t pass = 0; pass < passes; ++pass) {
      for (uint32_t slice = 0; slice < kSlices; ++slice) {
        // A slice is finished in all lanes before the next begins. Reference never picks a block
        // of another lane's current slice, so the order of the lanes within a slice does not
        // affect the result.
        for (uint32_t lane = 0; lane < lanes; ++lane) FillSegment({pass, slice, lane});
      }
    }
  }

  void Extract(MutableByteView tag) {
    Wiped<Block> sum;
    for (uint32_t lane = 0; lane < lanes; ++lane) XorInto(sum, At(lane, laneLength - 1));
    Wiped<BlockBytes> bytes;
    for (size_t i = 0; i < kBlockWords; ++i) StoreLE64(sum[i], &bytes[8 * i]);
    Argon2HashPrime(bytes, tag);
  }

 private:
  // The column wraps round, so callers may pass one beyond the lane's end. The predecessor of
  // column 0 is found as laneLength - 1, without an unsigned subtraction below zero.
  Block& At(uint32_t lane, uint32_t column) { return blocks[lane * laneLength + column % laneLength]; }

  void FillSegment(Segment segment) {
    const bool firstHalfPass = segment.pass == 0 && segment.slice < kSlices / 2;
    // Argon2id chooses its blocks independently of the password in the first two slices of the
    // first pass, and by the previous block's contents from then on.
    const bool dataIndependent = type == Argon2Type::kArgon2i || (type == Argon2Type::kArgon2id && firstHalfPass);
    const uint32_t first = segment.pass == 0 && segment.slice == 0 ? kSeededBlocks : 0;
    Block addresses{};
    for (uint32_t index = first; index < segmentLength; ++index) {
      // One block of addresses serves 128 indices. The very first segment starts at index 2, which
      // is no multiple of 128, hence the separate test for `first`.
      if (dataIndependent && (index == first || index % kBlockWords == 0)) addresses = Addresses(segment, index);
      const uint32_t column = segment.slice * segmentLength + index;
      const Block& previous = At(segment.lane, column + laneLength - 1);
      const uint64_t choice = dataIndependent ? addresses[index % kBlockWords] : previous[0];
      AddCompression(previous, Reference(segment, index, choice), At(segment.lane, column));
    }
  }

  // The choices of Argon2i for the 128 blocks around `index` (RFC 9106, 3.4.1.2).
  Block Addresses(Segment segment, uint32_t index) const {
    // Only public numbers go in, so the memory access pattern tells nothing of the password. The
    // last one counts address blocks from 1: indices 0 to 127 give 1, and 128 gives 2.
    const Block input = {segment.pass,           segment.lane, segment.slice,
                         blocks.Count(),         passes,       static_cast<uint64_t>(type),
                         index / kBlockWords + 1};
    Block once{};
    Block twice{};
    AddCompression({}, input, once);
    AddCompression({}, once, twice);
    return twice;
  }

  // RFC 9106, 3.4.2: the high half of `choice` picks a lane, and the low half one of its finished blocks.
  const Block& Reference(Segment segment, uint32_t index, uint64_t choice) {
    const bool firstSlice = segment.pass == 0 && segment.slice == 0;
    const uint32_t lane = firstSlice ? segment.lane : static_cast<uint32_t>(choice >> 32) % lanes;
    // In later passes the oldest usable block is the one just after the current slice, which still
    // holds the previous pass. For slice 3 this is laneLength, which At wraps to 0.
    const uint32_t oldest = segment.pass == 0 ? 0 : (segment.slice + 1) * segmentLength;
    uint32_t candidates = (segment.pass == 0 ? segment.slice : kSlices - 1) * segmentLength;
    if (lane == segment.lane) candidates += index;
    // Leaves out the direct predecessor, which is already the other input. At the very first
    // index, 2, one candidate remains: block 0.
    if (lane == segment.lane || index == 0) --candidates;

    const uint64_t low = choice & UINT32_MAX;
    // Squaring favours recent blocks. With 20 candidates and a low half of 2^31, the square gives
    // 2^30 and the age is 5, where an even spread would give 10. The products fit in 64 bits.
    const auto age = static_cast<uint32_t>(candidates * (low * low >> 32) >> 32);
    return At(lane, oldest + candidates - 1 - age);
  }

  const Argon2Type type;
  const uint32_t passes;
  const uint32_t lanes;
  const uint32_t segmentLength;
  const uint32_t laneLength;
  Vector<Block> blocks;
};

// The lanes are widened to 64 bits so that the product cannot overflow. Eight blocks for each lane
// make a segment at least two long, enough for the seeded blocks.
bool AreValid(const Argon2Parameters& p) {
  return p.type >= Argon2Type::kArgon2d && p.type <= Argon2Type::kArgon2id && p.passes >= 1 && p.lanes >= 1 &&
         p.memory >= int64_t{p.lanes} * kSlices * kSeededBlocks && p.tagLength >= kShortestTag;
}

}  // namespace

Argon2Type Argon2TypeFromName(std::string_view name) {
  if (EqualsIgnoreCase(name, "Argon2d")) return Argon2Type::kArgon2d;
  if (EqualsIgnoreCase(name, "Argon2i")) return Argon2Type::kArgon2i;
  return EqualsIgnoreCase(name, "Argon2id") ? Argon2Type::kArgon2id : Argon2Type::kUnknown;
}

Status Argon2Derive(const Argon2Parameters& parameters, ByteBufferBase& tag) {
  if (ProcessSettings::UseFIPSCompliantAPI) return kRefusedInFipsMode;
  if (!AreValid(parameters)) return kBadKdfParameter;
  Matrix matrix(parameters);
  TRY(matrix.Allocate());
  // Seeding is the last step that reads the password, salt and other byte inputs, so `tag` is
  // resized only after it. A refusal or a failed allocation leaves `tag` as it was.
  matrix.Seed(parameters);
  TRY(tag.Resize(parameters.tagLength));
  matrix.Fill();
  matrix.Extract(tag.MutableView());
  return kOk;
}

}  // namespace tamble
