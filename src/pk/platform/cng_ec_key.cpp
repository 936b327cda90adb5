#include "pk/platform/cng_ec_key.h"

#include "crypto/platform/cng_names.h"
#include "pk/der_signature.h"
#include "pk/ec/ecdh.h"
#include "pk/platform/blob_fields.h"
#include "pk/platform/cng_blobs.h"
#include "pk/platform/cng_calls.h"

namespace tamble {
namespace {

// The kinds that CngKdfName() knows.
enum class KdfKind : int32_t { kHash = 0, kHmac = 1, kTlsPrf = 2, kTruncate = 99 };

KdfKind KindOf(Derivation derivation) {
  if (derivation == Derivation::kRaw) return KdfKind::kTruncate;
  if (derivation == Derivation::kTlsPrf) return KdfKind::kTlsPrf;
  return derivation >= Derivation::kHmacSha1 && derivation <= Derivation::kHmacMd5 ? KdfKind::kHmac : KdfKind::kHash;
}

const wchar_t* CngEcAlgorithmName(CurveId curveId) {
  constexpr const wchar_t* kNames[] = {BCRYPT_ECDSA_P256_ALGORITHM, BCRYPT_ECDSA_P384_ALGORITHM,
                                       BCRYPT_ECDSA_P521_ALGORITHM};
  return IsPlatformCurve(curveId) ? kNames[static_cast<size_t>(curveId)] : L"";
}

const wchar_t* BlobType(bool isPrivate) { return isPrivate ? BCRYPT_ECCPRIVATE_BLOB : BCRYPT_ECCPUBLIC_BLOB; }

Status ImportKey(const EcKeyParts& parts, bool isPrivate, EcKeyUse use, NCryptKey& key, NCryptObject& provider) {
  SecureByteBuffer blob;
  TRY(ToCngBlob(parts, isPrivate, use, blob));
  return key.Import(BlobType(isPrivate), blob, provider);
}

Status ExportToParts(const NCryptKey& key, bool isPrivate, EcKeyParts& parts) {
  SecureByteBuffer blob;
  TRY(key.Export(BlobType(isPrivate), blob));
  return FromCngBlob(blob, parts);
}

// What is not DER is taken to be raw already.
Status EcdsaSignatureFromDer(ByteView signature, CurveId curveId, ByteBuffer& raw) {
  SignaturePair pair;
  if (!ParseDerSignature(signature, pair)) return raw.Assign(signature);
  const size_t size = BuiltinOrderSize(CurveIdToDomainId(curveId));
  return AppendNumbers({{pair.r, size}, {pair.s, size}}, kSignatureValueTooLong, raw);
}

}  // namespace

Status CngEcKey::SetKeyParts(const EcKeyParts& source) {
  key.Close();
  TRY(parts.CopyFrom(source));
  NCryptObject provider;
  return ImportKey(parts, parts.HasPrivateKey(), EcKeyUse::kEcdsa, key, provider);
}

Status CngEcKey::GenerateKeyPair(bool includePrivate, EcKeyParts& out) {
  if (!parts.HasPublicKey()) {
    if (!IsPlatformCurve(parts.curveId)) return kUnsupportedCurve;
    TRY(key.Create(CngEcAlgorithmName(parts.curveId), 0));
    TRY(ExportToParts(key, true, parts));
  }
  return out.Assign(parts, includePrivate);
}

Status CngEcKey::OpenCertificateKey(const CertificateKeyRequest& request) {
  parts.Clear();
  TRY(key.OpenCertificateKey(request));
  return ExportToParts(key, true, parts).Ok() ? kOk : ExportToParts(key, false, parts);
}

Status CngEcKey::ComputePublicKey(EcKeyParts& incomplete) {
  if (!incomplete.HasPrivateKey() || incomplete.HasPublicKey()) return kOk;
  NCryptObject provider;
  NCryptKey imported;
  TRY(ImportKey(incomplete, true, EcKeyUse::kEcdsa, imported, provider));
  return ExportToParts(imported, false, incomplete);
}

Status CngEcKey::SignHash(ByteView hash, ByteBufferBase& out) {
  if (!key) return kEcNoPrivateKey;
  ByteBuffer signature;
  TRY(key.SignHash(nullptr, hash, 0, signature));
  return out.Assign(signature);
}

Status CngEcKey::VerifyHash(ByteView hash, ByteView signature, bool& valid) {
  valid = false;
  if (hash.empty()) return kEcNoData;
  if (signature.empty()) return kEcNoSignature;
  if (parts.Qx.IsEmpty() || parts.Qy.IsEmpty() || !key) return kEcNoPublicKey;
  ByteBuffer raw;
  if (const Status status = EcdsaSignatureFromDer(signature, parts.curveId, raw); status.Failed()) {
    return status == kSignatureValueTooLong ? kOk : status;
  }
  return key.VerifyHash(nullptr, hash, raw, 0, valid);
}

Status CngEcKey::SecretAgreement(const EcKeyParts& peer, NCryptObject& secret) const {
  NCryptObject provider;
  NCryptKey ownKey;
  NCryptKey peerKey;
  TRY(ImportKey(parts, true, EcKeyUse::kEcdh, ownKey, provider));
  TRY(ImportKey(peer, false, EcKeyUse::kEcdh, peerKey, provider));
  return CngStatus(CngApi::NCryptSecretAgreement(ownKey.Get(), peerKey.Get(), secret.Receive(), 0));
}

Status CngEcKey::Derive(const EcKeyParts& peer, const wchar_t* kdfName, KdfParameters& parameters,
                        ByteBufferBase& out) const {
  NCryptObject secret;
  TRY(SecretAgreement(peer, secret));
  SecureByteBuffer derived;
  TRY(AppendCngOutput(derived, [&](PUCHAR output, ULONG capacity, ULONG* length) {
    return CngApi::NCryptDeriveKey(secret.Get(), kdfName, parameters.List(), output, capacity, length, 0);
  }));
  return out.Assign(derived);
}

Status CngEcKey::DeriveSecret(const EcKeyParts& peer, Derivation derivation, ByteBufferBase& out,
                              const DerivationInputs& inputs) {
  TRY(CheckEcAgreementKeys(parts, peer));
  TRY(CheckDerivationInputs(derivation, inputs));
  const KdfKind kind = KindOf(derivation);
  KdfParameters parameters;
  if (kind == KdfKind::kTlsPrf) {
    parameters.Add(KDF_TLS_PRF_LABEL, inputs.prepend);
    parameters.Add(KDF_TLS_PRF_SEED, inputs.append);
  } else if (kind != KdfKind::kTruncate) {
    parameters.AddHashName(CngKdfHashName(static_cast<int32_t>(derivation)));
    if (kind == KdfKind::kHmac) parameters.Add(KDF_HMAC_KEY, inputs.hmacKey);
    parameters.Add(KDF_SECRET_PREPEND, inputs.prepend);
    parameters.Add(KDF_SECRET_APPEND, inputs.append);
  }
  TRY(Derive(peer, CngKdfName(static_cast<int32_t>(kind)), parameters, out));
  // The platform gives the secret itself in little-endian order.
  if (kind == KdfKind::kTruncate) ReverseBytes(out.MutableView());
  return kOk;
}

Status CngEcKey::DeriveKeyConcat(const EcKeyParts& peer, std::string_view /*hashName*/, const ConcatKdfInfo& info,
                                 ByteBufferBase& out) {
  TRY(CheckEcAgreementKeys(parts, peer));
  TRY(CheckConcatKdfInfo(info));
  KdfParameters parameters;
  parameters.Add(KDF_ALGORITHMID, info.algorithmId);
  parameters.Add(KDF_PARTYUINFO, info.partyUInfo);
  parameters.Add(KDF_PARTYVINFO, info.partyVInfo);
  if (!info.suppPubInfo.empty()) parameters.Add(KDF_SUPPPUBINFO, info.suppPubInfo);
  if (!info.suppPrivInfo.empty()) parameters.Add(KDF_SUPPPRIVINFO, info.suppPrivInfo);
  return Derive(peer, BCRYPT_KDF_SP80056A_CONCAT, parameters, out);
}

}  // namespace tamble
