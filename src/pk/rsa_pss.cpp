#include "pk/rsa_pss.h"

#include "pk/mgf1.h"
#include "pk/number_bytes.h"
#include "pk/rsa_operations.h"

namespace tamble {
namespace {

constexpr uint8_t kTrailer = 0xBC;

// An encoded message is DB (zeros, 01, the salt) under a mask, then H, then the trailer. It has one bit less than the
// modulus, so it may be one byte shorter than a block.
class PssEncoding {
 public:
  PssEncoding(const RsaKey& key, ByteView hash, const RsaSignatureScheme& scheme)
      : hash(hash),
        hashName(scheme.hashName),
        maskHashName(scheme.mgf1HashName.empty() ? scheme.hashName : scheme.mgf1HashName),
        saltLength(scheme.saltLength < 0 ? hash.size() : static_cast<size_t>(scheme.saltLength)),
        bits(key.ModulusBits() - 1) {}

  size_t Length() const { return (bits + 7) / 8; }
  size_t SaltLength() const { return saltLength; }
  bool Fits() const { return uint64_t{hash.size()} + saltLength + 2 <= Length(); }

  // `wrongHashLength` is the status for a hash that the named algorithm cannot have made.
  Status Encode(ByteView salt, Status wrongHashLength, ByteBuffer& encoded) const {
    constexpr uint8_t kEightZeros[8] = {};
    ByteBuffer h;
    TRY(HashPieces(hashName, {kEightZeros, hash, salt}, h));
    if (h.Length() != hash.size()) return wrongHashLength;
    TRY(encoded.AppendRepeated(DbLength() - salt.size() - 1, 0));
    TRY(encoded.AppendAll({'\1', salt, h}));
    TRY(encoded.AppendByte(kTrailer));
    return ToggleMask(encoded.MutableView());
  }

  Status RecoverSalt(ByteView encoded, ByteBuffer& salt) const {
    TRY(salt.Assign(encoded));
    TRY(ToggleMask(salt.MutableView()));
    return salt.Assign(salt.View().first(DbLength()).last(saltLength));
  }

 private:
  size_t DbLength() const { return Length() - hash.size() - 1; }

  Status ToggleMask(MutableByteView encoded) const {
    TRY(Mgf1(encoded.subspan(DbLength(), hash.size()), maskHashName, encoded.first(DbLength())));
    encoded[0] &= 0xFF >> (8 * Length() - bits);
    return kOk;
  }

  ByteView hash;
  std::string_view hashName;
  std::string_view maskHashName;
  size_t saltLength;
  size_t bits;
};

}  // namespace

Status RsaPssSign(RsaKey& key, ByteView hash, const RsaSignatureScheme& scheme, ByteBuffer& out) {
  if (!key.IsLoaded()) return kRsaNoPublicKey;
  const PssEncoding encoding(key, hash, scheme);
  if (!encoding.Fits()) return kRsaModulusTooShort;
  ByteBuffer salt;
  ByteBuffer encoded;
  TRY(salt.Resize(encoding.SaltLength()));
  TRY(FillRandomFromKeySource(key, salt.MutableView()));
  TRY(encoding.Encode(salt, kRsaWrongHashLength, encoded));
  return RsaPrivateBlock(key, encoded, out);
}

Status RsaPssVerify(const RsaKey& key, ByteView hash, const RsaSignatureScheme& scheme, ByteView signature) {
  if (!key.IsLoaded()) return kRsaNoPublicKey;
  const PssEncoding encoding(key, hash, scheme);
  if (signature.size() != key.BlockLength() || !encoding.Fits()) return kRsaBadPssSignature;
  ByteBuffer block;
  if (const Status status = RsaPublicOp(key, signature, block); status.Failed()) {
    return status == kRsaBadBlock ? kRsaBadPssSignature : status;
  }

  // Only the salt is taken from the block. All the rest must be what a signer would have made of it.
  ByteBuffer salt;
  ByteBuffer encoded;
  TRY(encoding.RecoverSalt(block.View().last(encoding.Length()), salt));
  TRY(encoding.Encode(salt, kRsaBadPssSignature, encoded));
  return EqualBytes(SignificantBytes(block), SignificantBytes(encoded)) ? kOk : kRsaBadPssSignature;
}

}  // namespace tamble
