#include "pk/platform/cng_dsa_key.h"

#include "pk/number_bytes.h"
#include "pk/platform/cng_blobs.h"
#include "pk/platform/cng_calls.h"

namespace tamble {
namespace {

Status OpenDsa(BCryptAlgorithm& dsa) {
  return CngStatus(CngApi::BCryptOpenAlgorithmProvider(dsa.Receive(), BCRYPT_DSA_ALGORITHM, MS_PRIMITIVE_PROVIDER, 0));
}

}  // namespace

Status CngDsaKey::SetKeyParts(const DsaKeyParts& source) {
  key.Close();
  SecureByteBuffer blob;
  TRY(ToCngBlob(source, blob));
  TRY(parts.Assign(source));
  TRY(parts.NormalizeLengths());
  groupLength = parts.q.Length();
  BCryptAlgorithm dsa;
  TRY(OpenDsa(dsa));
  const wchar_t* blobType = parts.x.IsEmpty() ? BCRYPT_DSA_PUBLIC_BLOB : BCRYPT_DSA_PRIVATE_BLOB;
  return CngStatus(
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
    TRY(CngStatus(CngApi::BCryptGenerateKeyPair(dsa.Get(), made.Receive(), bits, 0)));
    TRY(CngStatus(CngApi::BCryptFinalizeKeyPair(made.Get(), 0)));
    key = std::move(made);
  }
  SecureByteBuffer blob;
  TRY(ExportCngKey(key.Get(), BCRYPT_DSA_PRIVATE_BLOB, blob));
  TRY(FromCngBlob(blob, out));
  groupLength = out.q.Length();
  return kOk;
}

// Windows takes only a hash that is as long as q. This one stands for the same number (FIPS 186-4, 4.6).
Status CngDsaKey::FitHash(ByteView hash, ByteBuffer& fitted) const {
  if (hash.empty()) return kDsaNoHash;
  return AppendFixedWidth(hash.first(std::min(hash.size(), groupLength)), groupLength, kFailed, fitted);
}

Status CngDsaKey::SignHash(ByteView hash, ByteBuffer& out) {
  if (!key) return kNoPlatformKey;
  ByteBuffer fitted;
  TRY(FitHash(hash, fitted));
  return AppendCngOutput(out, [&](PUCHAR output, ULONG capacity, ULONG* length) {
    return CngApi::BCryptSignHash(key.Get(), nullptr, fitted.Data(), fitted.Length(), output, capacity, length, 0);
  });
}

Status CngDsaKey::VerifyHash(ByteView hash, ByteView signature, bool& valid) {
  valid = false;
  if (!key) return kNoPlatformKey;
  ByteBuffer fitted;
  TRY(FitHash(hash, fitted));
  return ReadVerdict(CngApi::BCryptVerifySignature(key.Get(), nullptr, fitted.Data(), fitted.Length(),
                                                   InputPointer(signature), signature.size(), 0),
                     valid);
}

}  // namespace tamble
