#include "pk/platform/crypto_api_blobs.h"

#include "crypto/crypto_status.h"
#include "pk/platform/blob_fields.h"

namespace tamble {
namespace {

// PRIVATEKEYBLOB, its version, two reserved bytes, the algorithm (CALG_RSA_KEYX or CALG_DSS_SIGN) and the magic.
constexpr uint8_t kRsaHeader[] = {7, 2, 0, 0, 0x00, 0xA4, 0, 0, 'R', 'S', 'A', '2'};
constexpr uint8_t kDsaHeader[] = {7, 3, 0, 0, 0x00, 0x22, 0, 0, 'D', 'S', 'S', '4'};

constexpr uint32_t kNoCounter = 0xFFFFFFFF;
constexpr size_t kSeedLength = 20;

Status AppendLittleEndian(std::initializer_list<NumberField> fields, ByteBuffer& blob) {
  for (const NumberField& field : fields) {
    TRY(AppendFixedWidth(field.number, field.width, kNotOfferedByProvider, blob));
    ReverseBytes(blob.MutableView().last(field.width));
  }
  return kOk;
}

}  // namespace

// The provider makes each signature as long as the bit length that the blob declares, in bytes, so that length must
// be the modulus's own: rounded up any further, every signature is too long for anyone else. It is given in whole
// bytes, since the providers refuse a key of, say, 1001 bits; PKCS #1 v1.5, all that they do, pads whole bytes.
Status RsaKeyPartsToCryptoApiBlob(const RsaKeyParts& parts, ByteBuffer& out) {
  const size_t length = SignificantBytes(parts.n).size();
  const size_t half = (length + 1) / 2;
  SecureByteBuffer blob;
  TRY(blob.Assign(kRsaHeader));
  TRY(AppendWords({8 * length}, blob));
  TRY(AppendLittleEndian({{parts.e, sizeof(uint32_t)}, {parts.n, length}, {parts.p, half}, {parts.q, half}}, blob));
  TRY(AppendLittleEndian({{parts.dP, half}, {parts.dQ, half}, {parts.qInv, half}, {parts.d, length}}, blob));
  return out.Append(blob);
}

Status DsaKeyPartsToCryptoApiBlob(const DsaKeyParts& parts, ByteBuffer& out) {
  const size_t pLength = SignificantBytes(parts.p).size();
  const size_t qLength = SignificantBytes(parts.q).size();
  const size_t xLength = SignificantBytes(parts.x).size();
  constexpr size_t kBitsOfJ = 0;
  SecureByteBuffer blob;
  TRY(blob.Assign(kDsaHeader));
  TRY(AppendWords({8 * pLength, 8 * qLength, kBitsOfJ, 8 * xLength, kNoCounter}, blob));
  TRY(blob.AppendRepeated(kSeedLength, 0));
  TRY(AppendLittleEndian(
      {{parts.p, pLength}, {parts.q, qLength}, {parts.g, pLength}, {parts.y, pLength}, {parts.x, xLength}}, blob));
  return out.Append(blob);
}

}  // namespace tamble
