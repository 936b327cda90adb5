#include "crypto/platform/cng_handles.h"
#include "framework/wide_text.h"
#include "pk/platform/cng_blobs.h"
#include "pk/platform/cng_calls.h"
#include "pk/platform/platform_keys.h"

namespace tamble {
namespace {

constexpr BigInt kDefaultGenerator(2);

Status ImportDhKey(const wchar_t* blobType, ByteView blob, BCryptKey& key) {
  BCRYPT_ALG_HANDLE dh = nullptr;
  TRY(CngApi::OpenShared(BCRYPT_DH_ALGORITHM, 0, dh));
  return CngStatus(
      CngApi::BCryptImportKeyPair(dh, nullptr, blobType, key.Receive(), InputPointer(blob), blob.size(), 0));
}

Status DeriveKey(const BCryptSecret& secret, const CngDhOptions& options, ByteBuffer& out) {
  const bool isHashed = !options.hashName.empty();
  WideText hashName;
  KdfParameters parameters;
  if (isHashed) {
    TRY(hashName.SetAndWiden(options.hashName));
    parameters.AddHashName(hashName.CString());
    parameters.Add(KDF_SECRET_PREPEND, options.prepend);
    parameters.Add(KDF_SECRET_APPEND, options.append);
  } else {
    for (int blank = 0; blank < 3; ++blank) parameters.Add(0, {});
  }
  out.Clear();
  TRY(AppendCngOutput(out, [&](PUCHAR output, ULONG capacity, ULONG* length) {
    return CngApi::BCryptDeriveKey(secret.Get(), options.kdfName, parameters.List(), output, capacity, length, 0);
  }));
  // The platform gives the secret itself in little-endian order.
  if (!isHashed) ReverseBytes(out.MutableView());
  return kOk;
}

}  // namespace

Status CngDhGenerateKeyPair(const BigInt& generator, const BigInt& prime, BigInt& publicValue, BigInt& privateValue) {
  const DhBlobs group{prime, generator};
  ByteBuffer parameters;
  TRY(group.WriteParameters(parameters));
  BCRYPT_ALG_HANDLE dh = nullptr;
  TRY(CngApi::OpenShared(BCRYPT_DH_ALGORITHM, 0, dh));
  BCryptKey key;
  TRY(CngStatus(CngApi::BCryptGenerateKeyPair(dh, key.Receive(), 8 * group.KeyLength(), 0)));
  TRY(CngStatus(CngApi::BCryptSetProperty(key.Get(), BCRYPT_DH_PARAMETERS, parameters.Data(), parameters.Length(), 0)));
  TRY(CngStatus(CngApi::BCryptFinalizeKeyPair(key.Get(), 0)));
  SecureByteBuffer blob;
  TRY(ExportCngKey(key.Get(), BCRYPT_DH_PRIVATE_BLOB, blob));
  return DhBlobs::ReadPrivateKey(blob, publicValue, privateValue);
}

Status CngDhAgree(const BigInt& peerValue, const BigInt& privateValue, const BigInt& prime, ByteBuffer& out,
                  const CngDhOptions& options) {
  const DhBlobs group{prime, options.generator != nullptr ? *options.generator : kDefaultGenerator};
  const BigInt& ownValue = options.ownPublicValue != nullptr ? *options.ownPublicValue : BigIntZero;
  ByteBuffer peerBlob;
  SecureByteBuffer ownBlob;
  TRY(group.WritePublicKey(peerValue, peerBlob));
  TRY(group.WritePrivateKey(ownValue, privateValue, ownBlob));

  BCryptKey peerKey;
  BCryptKey ownKey;
  BCryptSecret secret;
  TRY(ImportDhKey(BCRYPT_DH_PUBLIC_BLOB, peerBlob, peerKey));
  TRY(ImportDhKey(BCRYPT_DH_PRIVATE_BLOB, ownBlob, ownKey));
  TRY(CngStatus(CngApi::BCryptSecretAgreement(ownKey.Get(), peerKey.Get(), secret.Receive(), 0)));
  return DeriveKey(secret, options, out);
}

}  // namespace tamble
