/*
 * Implements Ed25519 and Ed448 in one template, to which a traits struct supplies the curve, the
 * hash and the sizes. The public functions pack their arguments into a Message whose form selects
 * the scheme, and build a fresh EdDsa object for the call. Signing expands the seed into a secret
 * scalar and a nonce source, then hashes twice: once for the nonce and once for the challenge.
 * Verifying recomputes the challenge and compares points in encoded form.
 */
#include "pk/ec/eddsa.h"

#include "crypto/hash/keccak.h"
#include "crypto/hash/sha2.h"
#include "crypto/wiped.h"
#include "pk/ec/curve_id.h"
#include "pk/ec/ec_status.h"
#include "pk/ec/edwards_group.h"
#include "pk/ec/fixed_window.h"
#include "pk/ec/hex_literal.h"
#include "pk/ec/prime_field.h"
#include "pk/ec/special_field.h"
#include "pk/ec/xdh.h"

namespace tamble {
namespace {

// Each Edwards curve has the field and the order of its Montgomery relative.
const EcCurve& DomainOf(CurveId id) { return *FindBuiltinCurve(CurveIdToDomainId(id)); }

// The traits that EdDsa and EdwardsGroup read. The key size is that of an encoded point and of a
// seed, and a signature is twice as long; the scalar size is the part of the hashed seed that gets
// clamped.
struct Edwards25519 {
  using Hash = Sha512;
  static constexpr CurveId kId = CurveId::kEd25519;
  static constexpr size_t kKeySize = 32;
  static constexpr size_t kScalarSize = kX25519Size;
  static constexpr size_t kFieldBits = 255;
  static constexpr bool kTwisted = true;
  static constexpr bool kNeedsReducedY = false;
  // Verify then compares the bytes of R directly, without decoding them.
  static constexpr bool kDecodesR = false;
  static constexpr auto kClamp = ClampScalar25519;
  static constexpr std::string_view kDomainTag = "SigEd25519 no Ed25519 collisions";
  static constexpr ByteView kD = "52036CEE2B6FFE738CC740797779E89800700A4D4141D8AB75EB4DCA135978A3"_bytes;
  static constexpr ByteView kBaseX = "216936D3CD6E53FEC0A4E231FDD6DC5C692CC7609525A7B2C9562D608F25D51A"_bytes;
  static constexpr ByteView kBaseY = "6666666666666666666666666666666666666666666666666666666666666658"_bytes;
  static Field25519 MakeField() { return {}; }
};

// An encoded point has 57 bytes because y fills 56 and the sign of x needs one more. The scalar
// takes only 56, so the last byte of the first half of the hashed seed goes unused. SHAKE256
// yields as many bytes as are asked for, here 114 for a digest and 64 for a prehash.
struct Edwards448 {
  using Hash = Shake256;
  static constexpr CurveId kId = CurveId::kEd448;
  static constexpr size_t kKeySize = 57;
  static constexpr size_t kScalarSize = kX448Size;
  static constexpr size_t kFieldBits = 448;
  static constexpr bool kTwisted = false;
  static constexpr bool kNeedsReducedY = true;
  static constexpr bool kDecodesR = true;
  static constexpr auto kClamp = ClampScalar448;
  static constexpr std::string_view kDomainTag = "SigEd448";
  static constexpr ByteView kD =
      "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFE"
      "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF6756"_bytes;
  static constexpr ByteView kBaseX =
      "4F1970C66BED0DED221D15A622BF36DA9E146570470F1767EA6DE324"
      "A3D3A46412AE1AF72AB66511433B80E18B00938E2626A82BC70CC05E"_bytes;
  static constexpr ByteView kBaseY =
      "693F46716EB6BC248876203756C9C7624BEA73736CA3984087789C1E"
      "05A0C2D73AD3FF1CE67C39C4FDBD132C4ED7C8AD9808795BF230FA14"_bytes;
  static PrimeField MakeField() { return PrimeField(DomainOf(kId).p); }
};

// What is signed, and in which of the schemes.
struct Message {
  // kBare hashes no domain prefix at all and is plain Ed25519. kWithContext adds the prefix with
  // flag 0, and the last two add it with flag 1. They differ only in who hashes the message:
  // kToPrehash leaves that to HashToScalar, kPrehashed brings the finished digest.
  enum Form { kBare, kWithContext, kToPrehash, kPrehashed };

  bool UsesPrehash() const { return form == kToPrehash || form == kPrehashed; }

  Form form;
  // Both are views, so the caller's bytes must outlive the operation.
  ByteView bytes;
  ByteView context;
};

constexpr size_t kPrehashSize = 64;
// The prefix stores the context's length in a single byte.
constexpr size_t kMaxContextSize = 255;

Message Prehash(ByteView message, bool prehashed, ByteView context) {
  return {prehashed ? Message::kPrehashed : Message::kToPrehash, message, context};
}

template <class Curve>
class EdDsa {
 public:
  EdDsa() { order.Init(DomainOf(Curve::kId).n).Ignore(); }

  // The public key is the encoded product of the base point and the secret scalar; the half of the
  // hash meant for nonces is not needed here.
  Status PublicKey(ByteView seed, ByteBufferBase& publicKey) const {
    if (seed.size() != kKeySize) return kEdDsaKeyLength;
    Scalar secret;
    ExpandSeed(seed, secret);
    return publicKey.Assign(group.Encode(ScalarMul(group, group.Base(), secret)));
  }

  // Gives R | S with R = nonce B and S = nonce + k secret, where k is the hash of R, the public
  // key and the message. The public key is taken as given and not compared with the seed;
  // CheckEcPrivateParts does that.
  Status Sign(const Message& message, ByteView publicKey, ByteView seed, ByteBufferBase& out) const {
    if (publicKey.size() != kKeySize || seed.size() != kKeySize) return kEdDsaKeyLength;
    TRY(Check(message));
    Scalar secret;
    const Digest expanded = ExpandSeed(seed, secret);
    // The nonce depends on the seed and the message alone, so signing the same input again gives
    // the same signature and draws no random bytes. Clamping touched only the front of the digest,
    // so this half is still as hashed.
    const Scalar nonce = HashToScalar(ByteView(expanded).last(kKeySize), {}, message);
    const auto r = group.Encode(ScalarMul(group, group.Base(), nonce));

    Scalar s;
    // k enters Montgomery form so that its product with the plain secret is plain again and the
    // plain nonce can be added.
    order.Enter(s, HashToScalar(r, publicKey, message));
    order.Mul(s, s, secret);
    order.Add(s, s, nonce);

    MutableByteView sBytes;
    // `out` is first written here, after the last use of the message, the public key and the seed.
    TRY(out.Assign(r));
    // S takes the full key size, so for Ed448 its 57th byte is zero, which LoadBelowOrder expects
    // when verifying.
    TRY(out.Extend(kKeySize, sBytes));
    StoreLittleEndian(s, sBytes);
    return kOk;
  }

  // Whether R = S B - k A, the equation without the cofactor.
  bool Verify(const Message& message, ByteView publicKey, ByteView signature) const {
    // Wrong lengths and an oversized context count as an invalid signature, since there is no
    // status to report them.
    if (publicKey.size() != kKeySize || signature.size() != 2 * kKeySize || Check(message).Failed()) return false;
    const ByteView r = signature.first(kKeySize);
    const auto a = group.Decode(publicKey);
    Scalar s;
    // S must be below the order. Otherwise S plus the order would satisfy the same equation and
    // give a second signature for one message.
    if (!a || !LoadBelowOrder(signature.last(kKeySize), s)) return false;

    const Scalar k = HashToScalar(r, publicKey, message);
    // Using the opposite of A turns the subtraction into a sum, so both products come from one
    // double multiplication.
    const auto expected = group.Encode(DoubleScalarMul(group, group.Base(), s, group.Opposite(*a), k));
    // For Ed25519 the byte comparison also refuses an R that is encoded in any way other than the
    // one Encode produces.
    if (!Curve::kDecodesR) return EqualBytes(expected, r);
    // For Ed448 R must decode to a point, and both sides are then compared as Encode writes them.
    const auto given = group.Decode(r);
    return given && expected == group.Encode(*given);
  }

 private:
  static constexpr size_t kKeySize = Curve::kKeySize;
  using Scalar = Wiped<std::array<Limb, LimbsForBytes(Curve::kScalarSize)>>;
  using Digest = Wiped<std::array<uint8_t, 2 * kKeySize>>;

  // Must run before HashToScalar, which narrows the context's length to one byte: 256 would turn
  // into 0. Sign and Verify both call it first.
  static Status Check(const Message& message) {
    if (message.context.size() > kMaxContextSize) return kEdDsaContextLength;
    return message.form == Message::kPrehashed && message.bytes.size() != kPrehashSize ? kEdDsaPrehashLength : kOk;
  }

  static void HashAll(std::initializer_list<ByteView> pieces, MutableByteView out) {
    typename Curve::Hash hash;
    for (const ByteView piece : pieces) hash.Update(piece);
    hash.Final(out);
    // The hash state has absorbed the seed or the nonce source, so it is erased.
    Wipe(hash);
  }

  // A number no longer than a digest, modulo the order.
  Scalar Reduce(ByteView littleEndian) const {
    // Sized for a whole digest, 64 or 114 bytes, which is the longest input that Reduce gets.
    Wiped<std::array<Limb, LimbsForBytes(sizeof(Digest))>> wide;
    LoadLittleEndian(wide, littleEndian, 8 * littleEndian.size());
    Scalar reduced;
    order.Reduce(reduced, wide);
    return reduced;
  }

  // Reduces the number and writes it back: only a value already below the order returns the same
  // bytes. The order itself becomes 0 and fails. `s` is overwritten even when the answer is false.
  bool LoadBelowOrder(ByteView littleEndian, Scalar& s) const {
    s = Reduce(littleEndian);
    std::array<uint8_t, kKeySize> reduced;
    StoreLittleEndian(s, reduced);
    return EqualBytes(reduced, littleEndian);
  }

  // The hash of the seed: its first half makes the secret scalar, its second half the nonces.
  Digest ExpandSeed(ByteView seed, Scalar& secret) const {
    Digest expanded;
    HashAll({seed}, expanded);
    // The clamping works inside the digest, so the returned bytes hold the clamped scalar in
    // front; callers use only the last kKeySize bytes.
    const MutableByteView scalar = MutableByteView(expanded).first(Curve::kScalarSize);
    Curve::kClamp(scalar);
    // A clamped scalar exceeds the order, for Ed25519 being at least 2^254 against an order just
    // above 2^252. Multiples of the base point repeat with the order, so the reduced scalar gives
    // the same public key.
    secret = Reduce(scalar);
    return expanded;
  }

  // H(dom2 or dom4 | first | second | message), modulo the order.
  Scalar HashToScalar(ByteView first, ByteView second, Message message) const {
    std::array<uint8_t, kPrehashSize> prehash;
    // The message is a copy, so pointing it at the local digest leaves the caller's unchanged.
    // That digest must live until the last hash below, which is why it is declared outside this
    // block.
    if (message.form == Message::kToPrehash) {
      HashAll({message.bytes}, prehash);
      message.bytes = prehash;
    }
    Digest digest;
    if (message.form == Message::kBare) {
      HashAll({first, second, message.bytes}, digest);
    } else {
      // The prefix is the tag, the flag 0 or 1, the context's length and the context. A prehash
      // with the context "ab" has the header 1, 2. It keeps signatures of one scheme from being
      // valid in another.
      const uint8_t header[] = {message.UsesPrehash(), static_cast<uint8_t>(message.context.size())};
      HashAll({AsBytes(Curve::kDomainTag), header, message.context, first, second, message.bytes}, digest);
    }
    return Reduce(digest);
  }

  EdwardsGroup<Curve> group;
  Montgomery order;
};

using Ed25519 = EdDsa<Edwards25519>;
using Ed448 = EdDsa<Edwards448>;

}  // namespace

Status Ed25519PublicKey(ByteView seed, ByteBufferBase& publicKey) { return Ed25519().PublicKey(seed, publicKey); }

Status Ed25519Sign(ByteView message, ByteView publicKey, ByteView seed, ByteBufferBase& out) {
  return Ed25519().Sign({Message::kBare, message}, publicKey, seed, out);
}

Status Ed25519ctxSign(ByteView message, ByteView context, ByteView publicKey, ByteView seed, ByteBufferBase& out) {
  // Sign checks the lengths again, but testing them here reports a bad key ahead of an empty
  // context.
  if (publicKey.size() != Edwards25519::kKeySize || seed.size() != Edwards25519::kKeySize) return kEdDsaKeyLength;
  // The context scheme hashes a prefix even for an empty context, so its result would differ from
  // plain Ed25519; an empty one is refused and belongs to Ed25519Sign.
  if (context.empty()) return kEdDsaContextLength;
  return Ed25519().Sign({Message::kWithContext, message, context}, publicKey, seed, out);
}

Status Ed25519phSign(ByteView message, bool prehashed, ByteView context, ByteView publicKey, ByteView seed,
                     ByteBufferBase& out) {
  // With `prehashed` false the message may have any length and is hashed on the way; with true it
  // must be exactly 64 bytes.
  return Ed25519().Sign(Prehash(message, prehashed, context), publicKey, seed, out);
}

bool Ed25519Verify(ByteView message, ByteView publicKey, ByteView signature) {
  return Ed25519().Verify({Message::kBare, message}, publicKey, signature);
}

bool Ed25519ctxVerify(ByteView message, ByteView context, ByteView publicKey, ByteView signature) {
  // Mirrors Ed25519ctxSign, which makes no signature with an empty context.
  return !context.empty() && Ed25519().Verify({Message::kWithContext, message, context}, publicKey, signature);
}

bool Ed25519phVerify(ByteView message, bool prehashed, ByteView context, ByteView publicKey, ByteView signature) {
  return Ed25519().Verify(Prehash(message, prehashed, context), publicKey, signature);
}

Status Ed448PublicKey(ByteView seed, ByteBufferBase& publicKey) { return Ed448().PublicKey(seed, publicKey); }

Status Ed448Sign(ByteView message, ByteView context, ByteView publicKey, ByteView seed, ByteBufferBase& out) {
  // Ed448 has no bare form: its prefix is hashed even when the context is empty, so signer and
  // verifier must both use kWithContext.
  return Ed448().Sign({Message::kWithContext, message, context}, publicKey, seed, out);
}

Status Ed448phSign(ByteView message, bool prehashed, ByteView context, ByteView publicKey, ByteView seed,
                   ByteBufferBase& out) {
  return Ed448().Sign(Prehash(message, prehashed, context), publicKey, seed, out);
}

bool Ed448Verify(ByteView message, ByteView context, ByteView publicKey, ByteView signature) {
  return Ed448().Verify({Message::kWithContext, message, context}, publicKey, signature);
}

bool Ed448phVerify(ByteView message, bool prehashed, ByteView context, ByteView publicKey, ByteView signature) {
  // The context must be the one used for signing, while `prehashed` may differ: a signature made
  // from the whole message also verifies from its 64-byte digest.
  return Ed448().Verify(Prehash(message, prehashed, context), publicKey, signature);
}

}  // namespace tamble
