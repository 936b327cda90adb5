/*
 * Routes public key operations to an engine, either the library's own or the platform's, and
 * applies the FIPS mode rules on the way. The Set and Open methods put an engine for one algorithm
 * into the component's slot; the operations then fetch it through Rsa(), Dsa() or Ec() and answer
 * kNotOfferedByProvider when that gives null. Signatures pass between raw and DER form here, so
 * engines see only raw DSA and ECDSA ones. The free functions at the end make or complete keys
 * without a component, mostly with an engine that lives for one call.
 */
#include "pk/key_component.h"

#include "pk/der_signature.h"
#include "pk/ec/ec_key_generation.h"
#include "pk/ec/ec_status.h"
#include "pk/ec/soft_ec_provider.h"
#include "pk/number_bytes.h"
#include "pk/soft_dsa_provider.h"
#include "pk/soft_rsa_provider.h"

namespace tamble {
namespace {

constexpr int32_t kFewestFipsRsaBits = 2048;

bool InFipsMode() { return ProcessSettings::UseFIPSCompliantAPI; }
// FIPS mode outranks the request: even kOwn then gives the platform. Outside it, kDefault means
// the own engine.
bool UsesPlatform(Provider provider) { return InFipsMode() || provider == Provider::kPlatform; }
bool IsFipsDsaSize(int32_t bits) { return bits == 2048 || bits == 3072; }

Status Refuse(Status code, ByteBuffer* errorText, TextPieces text) {
  // The text is a courtesy: if it cannot be stored, the caller still gets `code`.
  if (errorText != nullptr) errorText->AssignAll(text).Ignore();
  return code;
}

// An engine of either provider that lives for one call.
template <class Engine, class OwnEngine, class Operation>
Status WithEngine(Provider provider, Status (*makePlatformEngine)(std::unique_ptr<AlgorithmEngine>&), Operation run) {
  if (!UsesPlatform(provider)) {
    OwnEngine own;
    return run(own);
  }
  std::unique_ptr<AlgorithmEngine> platform;
  TRY(makePlatformEngine(platform));
  // The cast is unchecked, so the factory passed in must make an engine of the type Engine, as
  // MakeCngRsaKey does for RsaKeyEngine.
  return run(static_cast<Engine&>(*platform));
}

Status AppendSignature(ByteView raw, bool der, ByteBuffer& out) {
  return der ? SignatureRawToDer(raw, out) : out.Append(raw);
}

}  // namespace

bool IsFipsSignatureHash(std::string_view name) {
  // Case is ignored, so "sha256" passes, while "MD5" does not.
  constexpr std::string_view kAllowed[] = {"", "SHA1", "SHA256", "SHA384", "SHA512", "RAW"};
  return std::any_of(std::begin(kAllowed), std::end(kAllowed), [&](auto hash) { return EqualsIgnoreCase(name, hash); });
}

// Choosing the engine.

template <class OwnEngine>
Status KeyComponent::ProvideEngine(EngineId id, Provider provider,
                                   Status (*makePlatformEngine)(std::unique_ptr<AlgorithmEngine>&)) {
  // The provider is made concrete before the slot is prepared, so that kDefault and kOwn count as
  // the same request outside FIPS mode.
  provider = UsesPlatform(provider) ? Provider::kPlatform : Provider::kOwn;
  PrepareSlot(id, provider, provider);
  // An engine still in the slot is used again; the caller then loads the new key into it or resets
  // it.
  if (engine) return kOk;
  if (provider == Provider::kPlatform) return makePlatformEngine(engine);
  engine = MakeUnique<OwnEngine>();
  return engine ? kOk : kOutOfMemory;
}

// An engine of either provider is given only parts that agree: a signature by a key whose copies of one number
// disagree can give the key away. A key that is refused leaves the engine with none.

template <class Engine, class Parts>
Status KeyComponent::LoadAgreeingKey(Engine& loader, const Parts& parts, Status agreement) {
  if (agreement.Ok()) return DamagedKeyError(loader.SetKeyParts(parts));
  loader.Reset().Ignore();
  return DamagedKeyError(agreement);
}

// Other statuses, kOk included, pass through unchanged, so the result of any engine call can be
// wrapped in this.
Status KeyComponent::DamagedKeyError(Status status) {
  if (status == kRsaKeyPartsDisagree) return SetError(status, kRsaKeyPartsDisagreeText);
  return status == kEcKeyPartsDisagree ? SetError(status, kEcKeyPartsDisagreeText) : status;
}

Status KeyComponent::SetRsaKey(const RsaKeyParts& parts, Provider provider) {
  // The engine is provided before the parts are judged. LoadAgreeingKey therefore has an engine to
  // reset when they disagree, and Rsa() can be dereferenced.
  TRY(ProvideEngine<SoftRsaProvider>(EngineId::kRsa, provider, MakeCngRsaKey));
  return LoadAgreeingKey(*Rsa(), parts, CheckRsaPrivateParts(parts));
}

Status KeyComponent::SetDsaKey(const DsaKeyParts& parts, Provider provider) {
  TRY(ProvideEngine<SoftDsaProvider>(EngineId::kDsa, provider, MakeCngDsaKey));
  return LoadAgreeingKey(*Dsa(), parts, CheckDsaPrivateParts(parts));
}

Status KeyComponent::SetEcKey(const EcKeyParts& parts, Provider provider) {
  // This comes before ProvideEngine, so no platform engine is made for an EdDSA curve.
  if (UsesPlatform(provider) && parts.IsEdDsaCurve()) {
    PrepareSlot(EngineId::kEc, Provider::kDefault, Provider::kPlatform);
    return SetError(kUnsupportedCurve, "EdDSA is unsupported in FIPS mode or CNG.");
  }
  TRY(ProvideEngine<SoftEcProvider>(EngineId::kEc, provider, MakeCngEcKey));
  return LoadAgreeingKey(*Ec(), parts, CheckEcPrivateParts(parts));
}

Status KeyComponent::PrepareForCertificateKey(EngineId id, std::string_view algorithm,
                                              const CertificateKeyRequest& request) {
  // Both checks come before PrepareSlot, so a request that fails them does not touch the slot.
  if (HasNonAsciiByte(AsBytes(request.pin))) {
    return SetError(kNotOfferedByProvider,
                    {"Cannot initialize ", algorithm, ": smartCardPin contains non-ascii characters."});
  }
  if (request.context == nullptr) {
    return SetError(kNotOfferedByProvider, "Context must be specified when calling this method.");
  }
  PrepareSlot(id, Provider::kDefault, HeldProvider());
  return kOk;
}

Status KeyComponent::OpenRsaCertificateKey(const CertificateKeyRequest& request) {
  TRY(PrepareForCertificateKey(EngineId::kRsa, "RSA", request));
  return OpenCngRsaKey(request, engine);
}

Status KeyComponent::OpenSmartCardEcKey(const CertificateKeyRequest& request) {
  TRY(PrepareForCertificateKey(EngineId::kEc, "ECC", request));
  return OpenCngEcKey(request, engine);
}

// RSA.

Status KeyComponent::CheckFipsHash(std::string_view hashName, std::string_view action, std::string_view role) {
  // Outside FIPS mode no hash is refused here; whether it is supported is left to the engine.
  if (!InFipsMode() || IsFipsSignatureHash(hashName)) return kOk;
  return SetError(kRefusedInFipsMode,
                  {"Could not ", action, " with RSA: The ", role, " hash algorithm is not supported in FIPS mode."});
}

Status KeyComponent::CheckFipsHashes(const RsaEncryptionScheme& scheme, std::string_view action) {
  // OAEP and its mask generation may name different hashes, so each is checked and the refusal
  // tells which one failed.
  TRY(CheckFipsHash(scheme.oaepHashName, action, "OAEP RSA"));
  return CheckFipsHash(scheme.mgf1HashName, action, "OAEP MGF1");
}

Status KeyComponent::RsaSignHash(ByteView hash, const RsaSignatureScheme& scheme, ByteBuffer& out) {
  if (Rsa() == nullptr) return kNotOfferedByProvider;
  const size_t bits = 8 * Rsa()->GetKeyParts().ModulusByteLength();
  if (InFipsMode() && bits < kFewestFipsRsaBits) {
    return SetError(kRefusedInFipsMode,
                    {"Could not generate signature: FIPS mode requires that the RSA modulus size for signature "
                     "generation must be 2048 bits or more, but the size is only ",
                     bits, " bits."});
  }
  TRY(CheckFipsHash(scheme.hashName, "generate signature", "signature"));
  // Should the engine itself find that the private numbers disagree, the wrapper adds the same
  // text that SetRsaKey gives.
  return DamagedKeyError(Rsa()->SignHash(hash, scheme, out));
}

Status KeyComponent::RsaVerifyHash(ByteView hash, ByteView signature, const RsaSignatureScheme& scheme, bool& valid) {
  // Cleared first, so that an early return cannot leave a true from an earlier call.
  valid = false;
  if (Rsa() == nullptr) return kNotOfferedByProvider;
  // Only the hash is checked, not the size: in FIPS mode a 1024-bit key is refused for signing but
  // not, at this point, for verifying.
  TRY(CheckFipsHash(scheme.hashName, "verify signature", "signature"));
  return Rsa()->VerifyHash(hash, signature, scheme, valid);
}

Status KeyComponent::RsaEncrypt(ByteView data, const RsaEncryptionScheme& scheme, ByteBuffer& out) {
  if (Rsa() == nullptr) return kNotOfferedByProvider;
  TRY(CheckFipsHashes(scheme, "encrypt"));
  return Rsa()->Encrypt(data, scheme, out);
}

Status KeyComponent::RsaDecrypt(ByteView data, const RsaEncryptionScheme& scheme, ByteBuffer& out) {
  if (Rsa() == nullptr) return kNotOfferedByProvider;
  TRY(CheckFipsHashes(scheme, "decrypt"));
  return DamagedKeyError(Rsa()->Decrypt(data, scheme, out));
}

// DSA, ECDSA and EdDSA.

Status KeyComponent::DsaSignHash(ByteView hash, ByteBuffer& out, bool der) {
  if (Dsa() == nullptr) return kNotOfferedByProvider;
  const auto bits = static_cast<int32_t>(DsaKeySizeBits(Dsa()->GetKeyParts()));
  // Exactly 2048 or 3072 bits, unlike the RSA rule, which is a minimum: 4096 bits pass there and
  // are refused here.
  if (InFipsMode() && !IsFipsDsaSize(bits)) {
    return SetError(kRefusedInFipsMode,
                    {"DSA error: Could not generate signature: FIPS mode requires that the DSA key size for signature "
                     "generation must be 2048 or 3072 bits, but the size is ",
                     bits, " bits."});
  }
  // The engine writes into a buffer of its own, because the signature may still have to become DER
  // and `out` may already hold data to be kept.
  ByteBuffer raw;
  TRY(Dsa()->SignHash(hash, raw));
  return AppendSignature(raw, der, out);
}

Status KeyComponent::DsaVerifyHash(ByteView hash, ByteView signature, bool& valid) {
  valid = false;
  if (Dsa() == nullptr) return kNotOfferedByProvider;
  // Leading zeros of q do not count: a q stored in 21 bytes with a zero in front gives a size of
  // 20.
  const size_t size = SignificantBytes(Dsa()->GetKeyParts().q).size();
  // Without a signature or a q there is no width to fit r and s to, so the engine gets the input
  // as it is and names the problem.
  if (signature.empty() || size == 0) return Dsa()->VerifyHash(hash, signature, valid);
  // The engine is handed r and s, each as long as q, read as the engine itself reads a signature. A number longer than
  // q is not below it, and so no part of a valid signature. One that cannot be valid goes on as zeros, which no engine
  // takes for r, so that a missing hash or key is still named as such.
  SignaturePair pair;
  ByteBuffer raw;
  Status fitted = ReadDsaSignature(signature, pair) ? kOk : kSignatureValueTooLong;
  // With a q of 20 bytes, an r of 19 bytes and an s of 20 still make 40 bytes of raw signature.
  // After a failure the loop adds nothing more.
  for (const ByteView half : {pair.r, pair.s}) {
    if (fitted.Ok()) fitted = AppendFixedWidth(half, size, kSignatureValueTooLong, raw);
  }
  // `raw` may already hold r when s turns out too long, hence the Clear. Another failure, such as
  // lack of memory, is not replaced and is returned below.
  if (fitted == kSignatureValueTooLong) {
    raw.Clear();
    fitted = raw.AppendRepeated(2 * size, 0);
  }
  TRY(fitted);
  return Dsa()->VerifyHash(hash, raw, valid);
}

Status KeyComponent::EcdsaSignHash(ByteView hash, ByteBuffer& out, bool der) {
  if (Ec() == nullptr) return kNotOfferedByProvider;
  ByteBuffer raw;
  TRY(Ec()->SignHash(hash, raw));
  return AppendSignature(raw, der, out);
}

Status KeyComponent::EcdsaVerifyHash(ByteView hash, ByteView signature, bool& valid) {
  valid = false;
  if (Ec() == nullptr) return kNotOfferedByProvider;
  // r and s lie below the order, which on some curves is longer than a coordinate.
  const size_t orderSize = BuiltinOrderSize(CurveIdToDomainId(Ec()->GetKeyParts().curveId));
  // Without a known order there is no width for r and s, so the signature cannot be brought into
  // raw form.
  if (orderSize == 0) return kNotOfferedByProvider;
  ByteBuffer raw;
  // On P-521 the order takes 66 bytes, so the raw signature is 132 bytes long.
  TRY(SignatureDerToRaw(signature, orderSize, raw));
  return Ec()->VerifyHash(hash, raw, valid);
}

Status KeyComponent::CheckEdDsaAllowed() {
  // The provider is judged before the engine, so in FIPS mode the answer is this refusal even when
  // no EC key is held.
  if (UsesPlatform(HeldProvider())) {
    return SetError(kUnsupportedCurve, "EdDSA error: EdDSA is not supported in FIPS compliant mode.");
  }
  return Ec() != nullptr ? kOk : kNotOfferedByProvider;
}

Status KeyComponent::EdDsaSign(ByteView data, ByteBuffer& out, bool prehash, ByteView context) {
  TRY(CheckEdDsaAllowed());
  // `out` grows only once signing has succeeded.
  ByteBuffer signature;
  TRY(Ec()->EdDsaSign(data, signature, prehash, context));
  return out.Append(signature);
}

Status KeyComponent::EdDsaVerify(ByteView data, ByteView signature, bool& valid, bool prehash, ByteView context) {
  valid = false;
  TRY(CheckEdDsaAllowed());
  return Ec()->EdDsaVerify(data, signature, valid, prehash, context);
}

// Making and completing keys.

Status GenerateRsaKey(int32_t bits, RsaKeyParts& parts, ByteBuffer* errorText) {
  if (InFipsMode() && bits < kFewestFipsRsaBits) {
    return Refuse(kRefusedInFipsMode, errorText,
                  {"Could not create RSA parameters: FIPS mode requires that the RSA modulus size must be 2048 bits or "
                   "more, but the size is only ",
                   bits, " bits."});
  }
  // With kDefault the own engine makes the key, or the platform's in FIPS mode. The engine is gone
  // when the call returns; the key survives in `parts`.
  return WithEngine<RsaKeyEngine, SoftRsaProvider>(Provider::kDefault, MakeCngRsaKey,
                                                   [&](auto& rsa) { return rsa.GenerateKey(bits, parts); });
}

Status GenerateDsaKey(int32_t bits, DsaKeyParts& parts, ByteBuffer* errorText) {
  if (InFipsMode() && !IsFipsDsaSize(bits)) {
    return Refuse(kRefusedInFipsMode, errorText,
                  {"Could not create DSA parameters: FIPS mode requires that the DSA key size must be 2048 or 3072 "
                   "bits, but the size is ",
                   bits, " bits."});
  }
  return WithEngine<DsaKeyEngine, SoftDsaProvider>(Provider::kDefault, MakeCngDsaKey,
                                                   [&](auto& dsa) { return dsa.GenerateKey(bits, parts); });
}

Status GenerateEcKey(CurveId curveId, EcKeyParts& parts, Provider provider, ByteBuffer* errorText) {
  // The own implementation needs no engine here. The curve checks below therefore concern the
  // platform only.
  if (!UsesPlatform(provider)) return EcKey(curveId).GenerateKey(true, parts);
  // This relies on the order of CurveId: a curve inserted between these two would be refused as
  // well.
  if (curveId >= CurveId::kEd25519 && curveId <= CurveId::kX448) {
    return Refuse(kUnsupportedCurve, errorText,
                  {"Could not create EdDSA parameters: EdDSA is not supported in FIPS compliant mode."});
  }
  if (!IsPlatformCurve(curveId)) {
    return Refuse(kUnsupportedCurve, errorText,
                  {"Could not create ECDSA parameters: The curve ", CurveIdToName(curveId),
                   " is not supported in FIPS compliant mode."});
  }
  return CngGenerateEcKey(curveId, parts);
}

Status CompleteRsaKey(RsaKeyParts& parts, Provider provider) {
  // `parts` is both input and output: the engine reads the numbers present and adds the missing
  // ones in place.
  return WithEngine<RsaKeyEngine, SoftRsaProvider>(provider, MakeCngRsaKey,
                                                   [&](auto& rsa) { return rsa.CompleteKeyParts(parts); });
}

Status ComputeEcPublicKey(EcKeyParts& parts) {
  // There is no provider to choose: the platform does this in FIPS mode and the own engine
  // otherwise.
  return WithEngine<EcKeyEngine, SoftEcProvider>(Provider::kDefault, MakeCngEcKey,
                                                 [&](auto& ec) { return ec.ComputePublicKey(parts); });
}

}  // namespace tamble
