#pragma once

#include "crypto/crypto_component.h"
#include "pk/dsa_key_engine.h"
#include "pk/ec/ec_key_engine.h"
#include "pk/platform/platform_keys.h"
#include "pk/rsa_key_engine.h"

namespace tamble {

/// A component that holds one public key, usually for a single operation:
///
///     KeyComponent holder;
///     TRY(holder.SetRsaKey(parts));
///     TRY(holder.RsaVerifyHash(hash, signature, {.hashName = "SHA256"}, valid));
///
/// Results are appended to `out`. A verification that succeeds has still to be asked for `valid`. An operation that the
/// held key does not have is kNotOfferedByProvider; only refusals set the error text.
class KeyComponent : public CryptoComponent {
 public:
  /// Whichever the provider, the parts are first checked to belong together (Check...PrivateParts): those that do not
  /// are refused, with a text for RSA and EC, and leave no key.
  Status SetRsaKey(const RsaKeyParts& parts, Provider provider = Provider::kDefault);
  Status SetDsaKey(const DsaKeyParts& parts, Provider provider = Provider::kDefault);
  Status SetEcKey(const EcKeyParts& parts, Provider provider = Provider::kDefault);

  /// Holds the private key of a system certificate, which may never leave the platform.
  Status OpenRsaCertificateKey(const CertificateKeyRequest& request);
  Status OpenSmartCardEcKey(const CertificateKeyRequest& request);

  Status RsaSignHash(ByteView hash, const RsaSignatureScheme& scheme, ByteBuffer& out);
  Status RsaVerifyHash(ByteView hash, ByteView signature, const RsaSignatureScheme& scheme, bool& valid);
  Status RsaEncrypt(ByteView data, const RsaEncryptionScheme& scheme, ByteBuffer& out);
  Status RsaDecrypt(ByteView data, const RsaEncryptionScheme& scheme, ByteBuffer& out);

  // Signing gives r and s raw, or with `der` as a SEQUENCE. Verifying takes either.

  Status DsaSignHash(ByteView hash, ByteBuffer& out, bool der);
  Status DsaVerifyHash(ByteView hash, ByteView signature, bool& valid);
  Status EcdsaSignHash(ByteView hash, ByteBuffer& out, bool der);
  Status EcdsaVerifyHash(ByteView hash, ByteView signature, bool& valid);

  Status EdDsaSign(ByteView data, ByteBuffer& out, bool prehash = false, ByteView context = {});
  Status EdDsaVerify(ByteView data, ByteView signature, bool& valid, bool prehash = false, ByteView context = {});

  /// The held engine; null unless it is of that kind. Key agreement goes through Ec().
  RsaKeyEngine* Rsa() const { return EngineIf<RsaKeyEngine>(HeldEngineId() == EngineId::kRsa); }
  DsaKeyEngine* Dsa() const { return EngineIf<DsaKeyEngine>(HeldEngineId() == EngineId::kDsa); }
  EcKeyEngine* Ec() const { return EngineIf<EcKeyEngine>(HeldEngineId() == EngineId::kEc); }

 private:
  template <class OwnEngine>
  Status ProvideEngine(EngineId id, Provider provider, Status (*makePlatformEngine)(std::unique_ptr<AlgorithmEngine>&));
  Status PrepareForCertificateKey(EngineId id, std::string_view algorithm, const CertificateKeyRequest& request);
  Status CheckFipsHash(std::string_view hashName, std::string_view action, std::string_view role);
  Status CheckFipsHashes(const RsaEncryptionScheme& scheme, std::string_view action);
  Status CheckEdDsaAllowed();
  template <class Engine, class Parts>
  Status LoadAgreeingKey(Engine& loader, const Parts& parts, Status agreement);
  /// Gives a damaged key's refusal its text.
  Status DamagedKeyError(Status status);
};

inline constexpr std::string_view kRsaKeyPartsDisagreeText =
    "The RSA private key is damaged: its numbers do not belong together.";
inline constexpr std::string_view kEcKeyPartsDisagreeText =
    "The private key is damaged: its public key is not the one that its private key gives.";

/// Whether FIPS mode allows the hash in an RSA padding. No name at all passes.
bool IsFipsSignatureHash(std::string_view name);

// These make a whole key, private parts included. A refusal explains itself in `errorText`, if there is one.

Status GenerateRsaKey(int32_t bits, RsaKeyParts& parts, ByteBuffer* errorText = nullptr);
Status GenerateDsaKey(int32_t bits, DsaKeyParts& parts, ByteBuffer* errorText = nullptr);
Status GenerateEcKey(CurveId curveId, EcKeyParts& parts, Provider provider = Provider::kDefault,
                     ByteBuffer* errorText = nullptr);

/// Fills the missing dP, dQ and qInv.
Status CompleteRsaKey(RsaKeyParts& parts, Provider provider = Provider::kDefault);
/// Fills the missing public key from the private one.
Status ComputeEcPublicKey(EcKeyParts& parts);

}  // namespace tamble
