#include "pk/platform/cng_rsa_key.h"

#include "crypto/hash/hash_id.h"
#include "crypto/platform/cng_names.h"
#include "pk/platform/cng_blobs.h"
#include "pk/platform/cng_calls.h"

namespace tamble {
namespace {

constexpr DWORD kAllowEveryExport = NCRYPT_ALLOW_EXPORT_FLAG | NCRYPT_ALLOW_PLAINTEXT_EXPORT_FLAG |
                                    NCRYPT_ALLOW_ARCHIVING_FLAG | NCRYPT_ALLOW_PLAINTEXT_ARCHIVING_FLAG;

const wchar_t* BlobType(RsaBlobKind kind) {
  if (kind == RsaBlobKind::kPublic) return BCRYPT_RSAPUBLIC_BLOB;
  return kind == RsaBlobKind::kPrivate ? BCRYPT_RSAPRIVATE_BLOB : BCRYPT_RSAFULLPRIVATE_BLOB;
}

class SignaturePadding {
 public:
  Status Init(const RsaSignatureScheme& scheme, ByteView hash) {
    // The platform's PSS masks with the signature's own hash only.
    const std::string_view hashName = scheme.hashName.empty() ? "SHA1" : scheme.hashName;
    if (scheme.usePss && !scheme.mgf1HashName.empty() &&
        InternalHashIdFromName(scheme.mgf1HashName) != InternalHashIdFromName(hashName)) {
      return kNotOfferedByProvider;
    }
    TRY(CngHashAlgorithmName(scheme.hashName, pkcs1.pszAlgId));
    pss = {pkcs1.pszAlgId, scheme.saltLength < 0 ? hash.size() : static_cast<size_t>(scheme.saltLength)};
    usePss = scheme.usePss;
    return kOk;
  }

  void* Info() { return usePss ? static_cast<void*>(&pss) : &pkcs1; }
  DWORD Flags() const { return usePss ? BCRYPT_PAD_PSS : BCRYPT_PAD_PKCS1; }

 private:
  BCRYPT_PKCS1_PADDING_INFO pkcs1{};
  BCRYPT_PSS_PADDING_INFO pss{};
  bool usePss = false;
};

}  // namespace

Status CngRsaKey::SetKeyParts(const RsaKeyParts& source) {
  key.Close();
  SecureByteBuffer blob;
  TRY(ToCngBlob(source, blob));
  TRY(parts.Assign(source));
  TRY(parts.NormalizeLengths());
  return key.Import(BlobType(RsaBlobKindOf(parts)), blob);
}

Status CngRsaKey::ClearKey() {
  key.Close();
  return kOk;
}

Status CngRsaKey::ExportTo(int32_t bits, RsaKeyParts& out, bool includePrivate) {
  if (!key) TRY(key.Create(BCRYPT_RSA_ALGORITHM, bits));
  SecureByteBuffer blob;
  TRY(key.Export(BlobType(includePrivate ? RsaBlobKind::kFullPrivate : RsaBlobKind::kPublic), blob));
  return FromCngBlob(blob, out);
}

Status CngRsaKey::CompleteCrtParameters(RsaKeyParts& incomplete) {
  if (incomplete.e.IsEmpty() || incomplete.n.IsEmpty() || RsaBlobKindOf(incomplete) != RsaBlobKind::kPrivate) {
    return kOk;
  }
  Status status = SetKeyParts(incomplete);
  if (status.Ok()) status = key.SetNumber(NCRYPT_EXPORT_POLICY_PROPERTY, kAllowEveryExport);
  if (status.Ok()) status = ExportTo(0, incomplete, true);
  key.Close();
  return status;
}

Status CngRsaKey::OpenCertificateKey(const CertificateKeyRequest& request) {
  parts.Clear();
  TRY(key.OpenCertificateKey(request));
  return ExportTo(0, parts, true).Ok() ? kOk : ExportTo(0, parts, false);
}

Status CngRsaKey::SignHash(ByteView hash, const RsaSignatureScheme& scheme, ByteBuffer& out) {
  if (!key) return kNoPlatformKey;
  SignaturePadding padding;
  TRY(padding.Init(scheme, hash));
  return key.SignHash(padding.Info(), hash, padding.Flags(), out);
}

Status CngRsaKey::VerifyHash(ByteView hash, ByteView signature, const RsaSignatureScheme& scheme, bool& valid) {
  valid = false;
  if (!key) return kNoPlatformKey;
  SignaturePadding padding;
  TRY(padding.Init(scheme, hash));
  return key.VerifyHash(padding.Info(), hash, signature, padding.Flags(), valid);
}

Status CngRsaKey::Encrypt(ByteView data, const RsaEncryptionScheme& scheme, ByteBuffer& out) {
  return Crypt(CngApi::NCryptEncrypt, data, scheme, out);
}

Status CngRsaKey::Decrypt(ByteView data, const RsaEncryptionScheme& scheme, ByteBuffer& out) {
  return Crypt(CngApi::NCryptDecrypt, data, scheme, out);
}

Status CngRsaKey::Crypt(decltype(CngApi::NCryptEncrypt) function, ByteView data, const RsaEncryptionScheme& scheme,
                        ByteBuffer& out) const {
  if (!key) return kNoPlatformKey;
  BCRYPT_OAEP_PADDING_INFO oaep{nullptr, InputPointer(scheme.label), scheme.label.size()};
  if (scheme.useOaep) {
    TRY(CngHashAlgorithmName(scheme.oaepHashName, oaep.pszAlgId));
    const std::string_view oaepHash = scheme.oaepHashName.empty() ? "SHA1" : scheme.oaepHashName;
    if (!scheme.mgf1HashName.empty() && !EqualsIgnoreCase(scheme.mgf1HashName, oaepHash)) return kNotOfferedByProvider;
  }
  return AppendCngOutput(out, [&](PUCHAR output, ULONG capacity, ULONG* length) {
    return function(key.Get(), InputPointer(data), data.size(), scheme.useOaep ? &oaep : nullptr, output, capacity,
                    length, scheme.useOaep ? BCRYPT_PAD_OAEP : BCRYPT_PAD_PKCS1);
  });
}

}  // namespace tamble
