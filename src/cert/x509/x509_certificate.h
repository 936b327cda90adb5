#pragma once

#include "cert/der/oids.h"
#include "cert/keys/key_readers.h"
#include "cert/x509/extension.h"

namespace tamble {

/// The extensions whose meaning the verifier applies (RFC 5280, 4.2): the usages and basic constraints, the names and
/// their constraints, the key identifiers and any policy. A certificate that makes any other extension critical must
/// not be used, so decoding marks it.
inline constexpr std::string_view kFollowedExtensions[] = {oid::kBasicConstraints,       oid::kKeyUsage,
                                                           oid::kNameConstraints,        oid::kSubjectAltName,
                                                           oid::kExtendedKeyUsage,       oid::kSubjectKeyIdentifier,
                                                           oid::kAuthorityKeyIdentifier, oid::kCertificatePolicies};

/// The signed part of a certificate (RFC 5280, 4.1.2). A "Der" field holds a whole element.
struct TbsCertificate {
  Status CopyFrom(const TbsCertificate& other);

  /// As encoded, so 2 is X.509 version 3. Deliberately 1 when it is absent.
  int32_t version = 1;
  ByteBuffer serialDer;
  /// In lower case, without the zero byte that keeps the number positive: "f3".
  ByteBuffer serialHex;
  AlgorithmIdentifier signature;
  ByteBuffer issuer;
  ByteBuffer issuerDer;
  /// Both in kCertificateTimeFormat.
  ByteBuffer notBefore;
  ByteBuffer notAfter;
  ByteBuffer subject;
  ByteBuffer subjectDer;
  ByteBuffer publicKeyDer;
  SubjectPublicKeyInfo publicKey;
  X509ExtensionList extensions;
  /// Whether an extension outside kFollowedExtensions is critical.
  bool hasUnknownCriticalExtension = false;
};

/// Whether the digits are the MD5, SHA-1 or SHA-256 digest of a certificate. Their number says which.
bool IsThumbprintOf(ByteView der, std::string_view hex);

/// A decoded certificate. Nothing about it has been verified.
struct X509Certificate {
  Status CopyFrom(const X509Certificate& other);
  /// Fills the other fields from `der`.
  Status Decode();
  /// Appends `der`, or without it, builds the certificate from the other fields (certificate_writer.cpp).
  Status EncodeDer(DerWriter& writer) const;

  const KeyStore& PublicKey() const { return tbs.publicKey.key; }
  /// Marked when decoded: such a certificate vouches for nothing, as it asks for a rule that no path applies.
  bool HasUnknownCriticalExtension() const { return tbs.hasUnknownCriticalExtension; }

  /// The whole content of the serial number in lower case: "00f3".
  Status SerialNumberHex(ByteBufferBase& hex) const;
  /// The "MD5", "SHA1" or "SHA256" digest of the DER in lower-case hex; empty for another name or on failure.
  ByteBuffer Thumbprint(std::string_view hashName) const;
  bool MatchesThumbprint(std::string_view hex) const { return IsThumbprintOf(der, hex); }

  // From the extensions (certificate_extensions.cpp). Without the extension a text is empty.

  /// See MatchHostToNames.
  bool MatchesHost(std::string_view host) const;
  /// See GeneralNamesToText.
  Status SubjectAltNameText(ByteBufferBase& text, bool withPrefixes) const;
  /// Dotted identifiers, with ", " between them.
  Status ExtendedKeyUsageText(ByteBufferBase& text) const;
  /// The full names of all distribution points, with ", " between them.
  Status CrlDistributionPointsText(ByteBufferBase& text) const;
  /// The first address of its kind that starts with "http://" or "https://".
  Status OcspResponderUrl(ByteBufferBase& url) const;
  Status CaIssuersUrl(ByteBufferBase& url) const;

  ByteBuffer der;
  ByteBuffer tbsDer;
  TbsCertificate tbs;
  AlgorithmIdentifier signatureAlgorithm;
  ByteBuffer signature;
};

using X509CertificateList = ObjectArray<X509Certificate>;

/// After a failure the record is partly filled, and not to be used.
Status ParseX509Certificate(ByteView der, X509Certificate& certificate);
/// The same into a new last element of the list.
Status AppendParsedCertificate(ByteView der, X509CertificateList& certificates);
/// For a stranger's bytes: one certificate, and nothing after it.
Status ParseSingleCertificate(ByteView der, X509Certificate& certificate);
Status ParseTbsCertificate(ByteView der, TbsCertificate& tbs);

/// The DER inside the extension's value; empty when the certificate lacks it.
inline ByteView FindExtensionValue(const X509Certificate& certificate, std::string_view oid) {
  return FindListExtensionValue(certificate.tbs.extensions, oid);
}

inline bool HasExtension(const X509Certificate& certificate, std::string_view oid) {
  const X509ExtensionList& extensions = certificate.tbs.extensions;
  return std::any_of(extensions.begin(), extensions.end(),
                     [&](const X509Extension& extension) { return extension.oid.Equals(oid); });
}

}  // namespace tamble
