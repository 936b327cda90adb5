/*
 * Runs the selected hash through one variant: StartState builds the alternative for an id, and
 * WithHash visits it to take in data or finish. An unknown id leaves std::monostate there, and
 * that is what makes Update and Final fail. Final finishes a copy, so the running state can take
 * more data after a digest has been read.
 */
#include "crypto/hash/hash_context.h"

namespace tamble {
namespace {

using enum HashId;

// Calls `operation` with the hash that `state` holds, if it holds one.
template <class State, class Operation>
Status WithHash(State& state, Operation operation) {
  return std::visit(
      [&]<class Hash>(Hash& hash) {
        if constexpr (std::is_same_v<Hash, std::monostate>) {
          return kUnknownAlgorithm;
        } else {
          operation(hash);
          return kOk;
        }
      },
      state);
}

}  // namespace

HashContext::~HashContext() {
  Wipe(static_cast<void*>(&state), sizeof state);
  Wipe(output);
}

void HashContext::SelectAlgorithm(HashId newId) {
  id = newId;
  state = StartState(id);
}

Status HashContext::SelectAlgorithmByName(std::string_view name) {
  const HashId named = InternalHashIdFromName(name);
  if (named == kNone) return kUnknownAlgorithm;
  SelectAlgorithm(named);
  return kOk;
}

void HashContext::SetKeccakPadding(bool on) {
  // Relies on the four SHA-3 ids being consecutive in HashId. StartState gives each of them a
  // Keccak, so get_if finds one; the SHAKE ids lie above the range and keep their own padding.
  if (id < kSha3_224 || id > kSha3_512) return;
  std::get_if<Keccak>(&state)->SetDomain(on ? Keccak::Domain::kKeccak : Keccak::Domain::kSha3);
}

void HashContext::Reset() {
  if (auto* keccak = std::get_if<Keccak>(&state)) {
    keccak->Reset();  // Keeps its padding.
  } else {
    state = StartState(id);
  }
}

Status HashContext::Update(ByteView data) {
  return WithHash(state, [data](auto& hash) { hash.Update(data); });
}

Status HashContext::Final() {
  // For an unknown id this is 0, so a failed Final also empties Output().
  outputLength = DigestLength();
  // The parameter is taken by value, which makes the copy that is padded and then wiped.
  return WithHash(state, [this](auto copy) {
    copy.Final({output.data(), outputLength});
    Wipe(copy);
  });
}

Status HashContext::Digest(ByteView data, ByteBufferBase& out) {
  Reset();
  TRY(Update(data));
  TRY(Final());
  return out.Assign(Output());
}

HashContext::State HashContext::StartState(HashId id) {
  switch (id) {
    case kSha1: return Sha1();
    case kMd5: return Md5();
    case kSha256: return Sha256();
    case kSha224: return Sha256(kSha224InitialState);
    case kSha512: return Sha512();
    case kSha512_224: return Sha512(TruncatedSha512InitialState("SHA-512/224"));
    case kSha512_256: return Sha512(TruncatedSha512InitialState("SHA-512/256"));
    case kSha384: return Sha512(kSha384InitialState);
    case kRipemd160: return Ripemd160();
    case kMd4: return Md4();
    case kMd2: return Md2();
    case kMd5Sha1: return Md5Sha1();
    case kSha3_224:
    case kSha3_256:
    case kSha3_384:
    case kSha3_512: return Keccak(HashDigestLength(id), Keccak::Domain::kSha3);
    // The variant has no alternative for Shake128 itself, so its Keccak base is stored, with the
    // rate and domain already set.
    case kShake128: return Shake128();
    case kShake256: return Shake256();
    default: return {};
  }
}

void HashContext::Md5Sha1::Update(ByteView data) {
  md5.Update(data);
  sha1.Update(data);
}

void HashContext::Md5Sha1::Final(MutableByteView digest) {
  // MD5 fills the first 16 of the 36 bytes and SHA-1 the other 20.
  md5.Final(digest.first(sizeof(Md5::State)));
  sha1.Final(digest.subspan(sizeof(Md5::State)));
}

}  // namespace tamble
