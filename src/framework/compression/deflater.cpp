#include "framework/compression/deflater.h"

#include <bit>

#include "framework/vector.h"

namespace tamble {

using namespace deflate;

namespace {

constexpr size_t kBatchSize = 512 * 1024;
constexpr size_t kTokensPerBlock = 16 * 1024;

/// How hard a level searches.
struct Effort {
  /// Earlier places that are tried for one match.
  uint32_t candidates;
  /// A shorter match gives way to a longer one that starts a byte later.
  uint32_t deferBelow;
  /// A match of this length ends the search.
  uint32_t enough;
};

constexpr Effort kEfforts[] = {{0, 0, 0},    {4, 0, 16},    {8, 0, 32},     {24, 0, 48},     {16, 6, 32},
                               {32, 16, 64}, {96, 24, 128}, {192, 48, 192}, {768, 128, 258}, {3072, 258, 258}};

struct Match {
  size_t length = 0;
  size_t distance = 0;
};

/// Finds repetitions through chains of the earlier places that begin with the same three bytes.
class MatchFinder {
 public:
  MatchFinder(ByteView data, Effort effort) : data(data), effort(effort) {}

  /// The best match for `position`, if one is longer than `toBeat`. Positions must rise from call to call.
  Match Find(size_t position, size_t toBeat) {
    const size_t limit = std::min(kMaxMatch, data.size() - position);
    size_t bestLength = std::max(toBeat, kMinMatch - 1);
    if (bestLength >= limit) return {};
    for (; linked < position; ++linked) earlier[linked % kWindowSize] = std::exchange(latest[Hash(linked)], linked + 1);

    Match best;
    uint32_t link = latest[Hash(position)];
    for (uint32_t tries = effort.candidates; tries > 0 && link != 0 && position - link < kWindowSize; --tries) {
      const size_t candidate = link - 1;
      link = earlier[candidate % kWindowSize];
      if (data[candidate + bestLength] != data[position + bestLength]) continue;
      const size_t length = CommonLength(candidate, position, limit);
      if (length <= bestLength) continue;
      best = {bestLength = length, position - candidate};
      if (length >= std::min<size_t>(limit, effort.enough)) break;
    }
    constexpr size_t kFar = 2048;  // From further back, the shortest match costs more bits than its literals.
    return best.length == kMinMatch && best.distance > kFar ? Match() : best;
  }

 private:
  static constexpr uint32_t kHashBits = 15;

  uint32_t Hash(size_t position) const {
    constexpr uint32_t kGoldenRatio = 0x9E3779B1;
    return static_cast<uint32_t>(LoadBE(data.subspan(position, kMinMatch))) * kGoldenRatio >> (32 - kHashBits);
  }

  size_t CommonLength(size_t a, size_t b, size_t limit) const {
    size_t length = 0;
    for (; length + 4 <= limit; length += 4) {
      const uint32_t difference = LoadLE32(&data[a + length]) ^ LoadLE32(&data[b + length]);
      if (difference != 0) return length + std::countr_zero(difference) / 8;
    }
    while (length < limit && data[a + length] == data[b + length]) ++length;
    return length;
  }

  ByteView data;
  Effort effort;
  size_t linked = 0;
  // Links are positions plus 1; 0 ends a chain.
  std::array<uint32_t, 1U << kHashBits> latest{};
  std::array<uint32_t, kWindowSize> earlier{};
};

}  // namespace

Status Deflater::Write(ByteView input, bool finish, ByteBufferBase& out) {
  while (!input.empty()) {
    if (window.Length() == kBatchSize) TRY(CompressBatch(false, out));
    const size_t count = std::min(input.size(), kBatchSize - window.Length());
    TRY(window.Append(input.first(count)));
    input = input.subspan(count);
  }
  return finish ? CompressBatch(true, out) : kOk;
}

Status Deflater::CompressBatch(bool last, ByteBufferBase& out) {
  const ByteView data = window.View();
  const Effort effort = kEfforts[std::clamp<int32_t>(level, 0, std::size(kEfforts) - 1)];
  const auto finder = MakeUnique<MatchFinder>(data, effort);
  if (!finder) return kOutOfMemory;

  Vector<Token> tokens;
  size_t blockStart = historyLength;
  Match deferred;
  for (size_t position = blockStart; effort.candidates != 0 && position < data.size();) {
    if (tokens.Count() == kTokensPerBlock) {
      TRY(blocks.Write(tokens, data.subspan(blockStart, position - blockStart), false, out));
      tokens.Truncate(0);
      blockStart = position;
    }
    const Match match = deferred.length != 0 ? deferred : finder->Find(position, 0);
    deferred =
        match.length != 0 && match.length < effort.deferBelow ? finder->Find(position + 1, match.length) : Match();
    if (match.length == 0 || deferred.length != 0) {
      TRY(tokens.Append({data[position++], 0}));
    } else {
      TRY(tokens.Append({static_cast<uint16_t>(match.length), static_cast<uint16_t>(match.distance)}));
      position += match.length;
    }
  }
  TRY(blocks.Write(tokens, data.subspan(blockStart), last, out));

  historyLength = last ? 0 : kWindowSize;
  window.RemoveFront(window.Length() - historyLength);
  return kOk;
}

}  // namespace tamble
