#pragma once

#include "cert/platform/platform_chain.h"
#include "cert/store/cert_store.h"
#include "cert/verify/chain_sources.h"
#include "framework/component.h"

namespace tamble {

/// One certificate, perhaps with its private key, out of a Windows system store or out of a file or data in any
/// format. A fresh one has none, and names the user's "MY" store.
class Certificate : public Component {
 public:
  Certificate();
  Status CopyFrom(const Certificate& other);
  void Clear();

  // Choosing the certificate. A failure is also recorded, with a text where there is one.

  /// `store` is the name of a system store, the name of a file, or data, as `type` says. See SelectSubject.
  Status SetStore(ByteView store, std::string_view password, std::string_view subject, StoreType type,
                  bool needsKey = false);
  Status SetStorePassword(std::string_view password) { return storePassword.AssignString(password); }

  /// Reads the store afresh and selects by a subject or part of one, by "Thumbprint=" and hex digits, or by "*", the
  /// first. With `needsKey`, "*" in a system store is the first that has a private key.
  Status SelectSubject(std::string_view subject, bool needsKey = false);

  /// Selects the certificate that `value` holds from the present store, where its key may be; failing that, makes
  /// `value` the store. It detects formats, so it is not for a stranger's bytes. An empty value changes nothing.
  Status Load(ByteView value);

  /// Becomes exactly that one DER certificate, or else empty: for what a peer or a platform chain presents.
  Status LoadEncoded(ByteView der);

  // The store.

  const CertStore& Store() const { return store; }
  /// After a file or data was loaded, the type that was detected.
  StoreType GetStoreType() const { return storeType; }
  ByteView StoreData() const { return storeData; }
  std::string_view StorePassword() const { return storePassword.Text(); }
  /// kStoreNotOpened unless the detected type fits.
  Status CheckStoreType(StoreType configured) const;

  // The selected certificate. Without one, texts and bytes are empty.

  /// Null without one.
  const X509Certificate* Decoded() const { return store.CurrentCertificate(); }
  std::string_view Subject() const { return Decoded() != nullptr ? Decoded()->tbs.subject.Text() : ""; }
  std::string_view Issuer() const { return Decoded() != nullptr ? Decoded()->tbs.issuer.Text() : ""; }
  ByteView GetEncoded() const { return Decoded() != nullptr ? Decoded()->der.View() : ByteView(); }
  /// Such as "RSA_SHA256RSA".
  std::string_view SignatureAlgorithm() const;
  Status SerialNumber(ByteBufferBase& hex) const;
  Status SubjectAltNames(ByteBufferBase& text, bool withPrefixes) const;
  Status CrlDistributionPoints(ByteBufferBase& text) const;

  /// The certificate as PEM; for a bare key, a new placeholder certificate.
  Status GetPem(ByteBufferBase& text);

  /// A PCCERT_CONTEXT that Windows can use the private key through. It is built on first use, and lasts until another
  /// certificate is chosen.
  Status GetPlatformContext(const void*& context);

  // Its chain (verify/certificate_chain.cpp). Without a certificate there is none: kCertificateNotFound.

  /// Replaces `chain` with the certificate and its issuers. One that is incomplete or expired is no failure: it is to
  /// be trusted only when `status` is 0. `flags` is SSLSecurityFlags. The roots of Windows are always trusted too.
  /// Only the first `trustedCount` elements are vouched for: a peer can put whatever it likes above a trusted one.
  Status GetChain(X509CertificateList& chain, uint32_t& status, uint32_t flags, const ChainSources& sources,
                  size_t* trustedCount = nullptr);
  Status GetPlatformChain(PlatformChain& chain);
  /// By name and signature.
  bool IsIssuedBy(const Certificate& other) const;

  // Its key (certificate_key.cpp).

  tamble::KeyType KeyType() const;
  bool HasRsaKey() const { return KeyType() == tamble::KeyType::kRsa; }
  /// Whether it can sign: the store holds the private key, or Windows may.
  bool HasPrivateKey() const;
  /// "RSA_RSA", "X957_DSA", "IdEcPublicKey", "EdDSA" or empty.
  std::string_view PublicKeyAlgorithm() const;

  // Without a key these succeed and copy nothing.
  Status GetRsaPrivateKey(RsaKeyParts& parts) const;
  Status GetRsaPublicKey(RsaKeyParts& parts) const;
  Status GetEcPrivateKey(EcKeyParts& parts) const;
  Status GetEcPublicKey(EcKeyParts& parts) const;

  // These give kNoKey without a key, and append their result. A private key that stays in Windows is used there.
  Status SignHash(ByteView hash, const SignatureScheme& scheme, ByteBuffer& signature) const;
  Status SignData(ByteView data, const SignatureScheme& scheme, ByteBuffer& signature) const;
  /// With the padding of PKCS #1 v1.5.
  Status RsaDecrypt(ByteView data, ByteBuffer& out) const;

  /// kOk only for a valid signature over `data`.
  Status VerifySignature(ByteView signature, ByteView data, const SignatureScheme& scheme) const;

 private:
  void Deselect();
  Status Record(Status status);
  Status LoadStore(bool fileAllowed);
  Status SelectInStoreData(std::string_view subject);
  Status SelectInSystemStore(std::string_view subject, ByteView der, bool needsKey);
  Status SelectInCollection(ByteView der);

  CertStore store;
  StoreType storeType = StoreType::kUser;
  SecureByteBuffer storeData;
  SecureByteBuffer storePassword;
  std::unique_ptr<PlatformCertificate> platform;
};

}  // namespace tamble
