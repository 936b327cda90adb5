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

Status RsaKeyPartsToCryptoApiBlob(const RsaKeyParts& parts, ByteBuffer& out) {
  const size_t half = (SignificantBytes(parts.n).size() + 1) / 2;
  SecureByteBuffer blob;
  TRY(blob.Assign(kRsaHeader));
  TRY(AppendWords({16 * half}, blob));
  TRY(AppendLittleEndian({{parts.e, sizeof(uint32_t)}, {parts.n, 2 * half}, {parts.p, half}, {parts.q, half}}, blob));
  TRY(AppendLittleEndian({{parts.dP, half}, {parts.dQ, half}, {parts.qInv, half}, {parts.d, 2 * half}}, blob));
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
