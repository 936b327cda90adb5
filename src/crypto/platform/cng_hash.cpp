/*
 * Computes hashes, or HMACs once a key is set, on a CNG hash object. Init picks the algorithm and
 * creates the object, Update feeds it and on the final call stores the digest, and Reset prepares
 * the next message. The phase records whether the object is unused, in the middle of a message or
 * finished for good, so that a new one is created just when needed.
 */
#include "crypto/platform/cng_hash.h"

namespace tamble {
namespace {

std::wstring_view Identifier(HashId hash) {
  switch (hash) {
    case HashId::kSha1: return BCRYPT_SHA1_ALGORITHM;
    case HashId::kSha256: return BCRYPT_SHA256_ALGORITHM;
    case HashId::kSha384: return BCRYPT_SHA384_ALGORITHM;
    case HashId::kSha512: return BCRYPT_SHA512_ALGORITHM;
    default: return {};
  }
}

}  // namespace

Status CngHash::Init(HashId newHash) {
  hash = newHash;
  algorithm = nullptr;
  object.Close();
  phase = Phase::kSpent;
  const Status opened = CngApi::OpenShared(Identifier(hash), keyed ? BCRYPT_ALG_HANDLE_HMAC_FLAG : 0, algorithm);
  // Only an unavailable platform keeps its own status; other errors become kFailed.
  if (opened.Failed()) return opened == kPlatformUnavailable ? opened : kFailed;
  return CreateObject();
}

Status CngHash::SetKeyAndInit(HashId newHash, ByteView newKey) {
  keyed = true;
  TRY(key.Assign(newKey));
  return Init(newHash);
}

Status CngHash::Update(ByteView data, bool final) {
  if (phase == Phase::kSpent) TRY(CreateObject());
  phase = Phase::kHashing;
  // The input is consumed before the digest is resized, so it may be the previous digest itself.
  if (!data.empty()) TRY(CngStatus(CngApi::BCryptHashData(object.Get(), InputPointer(data), data.size(), 0)));
  if (!final) return kOk;

  TRY(digest.Resize(HashDigestLength(hash)));
  TRY(CngStatus(CngApi::BCryptFinishHash(object.Get(), digest.Data(), digest.Length(), 0)));
  // A reusable object has already restarted when it finishes, so it counts as fresh.
  phase = reusable ? Phase::kFresh : Phase::kSpent;
  return kOk;
}

// The digest stays, as it does in the own engine, so that it can be the next message.
Status CngHash::Reset() { return phase == Phase::kFresh ? kOk : CreateObject(); }

std::unique_ptr<HashEngine> CngHash::Clone() const {
  auto copy = MakeUnique<CngHash>();
  if (!copy || copy->key.Assign(key).Failed() || copy->digest.Assign(digest).Failed()) return nullptr;
  // A spent object has no state worth copying; the clone creates its own at its next Update.
  if (phase != Phase::kSpent && CngApi::BCryptDuplicateHash(object.Get(), copy->object.Receive(), nullptr, 0, 0) != 0) {
    return nullptr;
  }
  copy->hash = hash;
  copy->algorithm = algorithm;
  copy->reusable = reusable;
  copy->phase = phase;
  copy->keyed = keyed;
  return copy;
}

Status CngHash::CreateObject() {
  if (algorithm == nullptr) return kPlatformUnavailable;
  const auto create = [this](ULONG flags) {
    return CngStatus(CngApi::BCryptCreateHash(algorithm, object.Receive(), nullptr, 0, keyed ? key.Data() : nullptr,
                                              key.Length(), flags));
  };
  // Set first, so that if both attempts fail, the next Update tries again instead of using a null
  // object.
  phase = Phase::kSpent;
  reusable = create(BCRYPT_HASH_REUSABLE_FLAG).Ok();
  if (!reusable) TRY(create(0));
  phase = Phase::kFresh;
  return kOk;
}

}  // namespace tamble
