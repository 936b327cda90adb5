#include "pk/platform/cng_dsa_key.h"

#include "pk/platform/cng_blobs.h"
#include "pk/platform/cng_calls.h"

namespace tamble {
namespace {

Status OpenDsa(BCryptAlgorithm& dsa) {
  return Status(CngApi::BCryptOpenAlgorithmProvider(dsa.Receive(), BCRYPT_DSA_ALGORITHM, MS_PRIMITIVE_PROVIDER, 0));
}

}  // namespace

Status CngDsaKey::SetKeyParts(const DsaKeyParts& source) {
  key.Close();
  SecureByteBuffer blob;
  TRY(ToCngBlob(source, blob));
  TRY(parts.Assign(source));
  TRY(parts.NormalizeLengths());
  BCryptAlgorithm dsa;
  TRY(OpenDsa(dsa));
  const wchar_t* blobType = parts.x.IsEmpty() ? BCRYPT_DSA_PUBLIC_BLOB : BCRYPT_DSA_PRIVATE_BLOB;
  return Status(
      CngApi::BCryptImportKeyPair(dsa.Get(), nullptr, blobType, key.Receive(), blob.Data(), blob.Length(), 0));
}

Status CngDsaKey::ClearKey() {
  key.Close();
  return kOk;
}

Status CngDsaKey::ExportTo(int32_t bits, DsaKeyParts& out) {
  if (!key) {
    BCryptAlgorithm dsa;
    BCryptKey made;
    TRY(OpenDsa(dsa));
    TRY(Status(CngApi::BCryptGenerateKeyPair(dsa.Get(), made.Receive(), bits, 0)));
    TRY(Status(CngApi::BCryptFinalizeKeyPair(made.Get(), 0)));
    key = std::move(made);
  }
  SecureByteBuffer blob;
  TRY(ExportCngKey(key.Get(), BCRYPT_DSA_PRIVATE_BLOB, blob));
  return FromCngBlob(blob, out);
}

Status CngDsaKey::SignHash(ByteView hash, ByteBuffer& out) {
  if (!key) return kNoPlatformKey;
  return AppendCngOutput(out, [&](PUCHAR output, ULONG capacity, ULONG* length) {
    return CngApi::BCryptSignHash(key.Get(), nullptr, InputPointer(hash), hash.size(), output, capacity, length, 0);
  });
}

Status CngDsaKey::VerifyHash(ByteView hash, ByteView signature, bool& valid) {
  valid = false;
  if (!key) return kNoPlatformKey;
  return ReadVerdict(CngApi::BCryptVerifySignature(key.Get(), nullptr, InputPointer(hash), hash.size(),
                                                   InputPointer(signature), signature.size(), 0),
                     valid);
}

}  // namespace tamble
