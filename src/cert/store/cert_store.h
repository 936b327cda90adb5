#pragma once

#include "cert/store/store_type.h"
#include "cert/x509/x509_certificate.h"

namespace tamble {

struct PfxContent;

/// One item of a store: certificates of which one is selected, and the keys that go with them.
struct CertStoreEntry {
  enum class Kind { kCertificate, kKey, kPair, kPfx, kP7b, kSecurityKey, kJwkSet };

  Status CopyFrom(const CertStoreEntry& other);

  /// Whether a subject may select any of its certificates, not only the first.
  bool IsCollection() const { return kind == Kind::kPfx || kind == Kind::kP7b; }
  /// Null for a bare key.
  const X509Certificate* Certificate() const { return certificates.At(selectedIndex); }
  /// The key of the selected certificate if there is one, else its public key.
  const KeyStore* Key() const;

  Kind kind = Kind::kCertificate;
  X509CertificateList certificates;
  /// At the index of its certificate. One without a type only holds a place.
  KeyStoreList keys;
  size_t selectedIndex = 0;
  /// Of a PKCS #12 file, for Windows to import.
  SecureByteBuffer pfxDer;
};

using CertStoreEntryList = ObjectArray<CertStoreEntry>;

struct StoreLoadOptions {
  /// A short input that names a file stands for the file's contents.
  bool fileAllowed = false;
  std::string_view password;
  /// For bytes from a stranger: only DER, PEM and PKCS #7 certificates are read, and nothing is decrypted.
  bool certificatesOnly = false;
  /// Each attempt appends a line.
  ByteBufferBase* log = nullptr;
  /// Some failures put a text here.
  ByteBufferBase* errorText = nullptr;
};

/// The parsed contents of a certificate or key file.
struct CertStore {
  Status CopyFrom(const CertStore& other);

  /// Replaces the entries with what the input holds, in whichever format (store_loader.cpp). kStoreNotOpened when it
  /// has none that we know, or the password of a PKCS #12 file is wrong. One good block makes a PEM text a success.
  Status LoadAutoDetect(ByteView input, const StoreLoadOptions& options = {});
  /// The same, and keeps the bytes and the password.
  Status Load(ByteView input, const StoreLoadOptions& options = {});
  void ClearEntries();

  // Each appends one entry that holds copies.

  Status AddCertificate(const X509Certificate& certificate);
  Status AddKey(const KeyStore& key);
  Status AddPfx(const PfxContent& pfx, ByteView der);
  /// An empty entry to fill in; null when memory runs out.
  CertStoreEntry* AddEntry(CertStoreEntry::Kind kind);

  /// Gives each plain certificate its private key, if the store has it, and moves those pairs to the front.
  Status PairKeysWithCertificates(bool& paired);

  /// "*" and "" select the first entry; any other selector is "Thumbprint=" and hex digits, or goes to FindNameInList.
  /// kCertificateNotFound leaves the selection as it was. An empty store has nothing to refuse.
  Status SelectBySubject(std::string_view selector);
  /// The index of the certificate with that encoding, which becomes the current one; or kNotFound.
  size_t SelectByDer(ByteView der);

  // Null when the store is empty or the entry has none.

  const CertStoreEntry* CurrentEntry() const { return entries.At(selectedIndex < entries.Count() ? selectedIndex : 0); }
  const X509Certificate* CurrentCertificate() const;
  const KeyStore* CurrentKey() const;
  bool CurrentHasPrivateKey() const;

  /// Appends a copy of every certificate of every entry.
  Status CollectCertificates(X509CertificateList& certificates) const;

  size_t selectedIndex = kNotFound;
  /// What the last load detected.
  StoreType storeType = StoreType::kUser;
  CertStoreEntryList entries;
  SecureByteBuffer data;
  /// Empty unless the input named a file.
  ByteBuffer fileName;
  SecureByteBuffer password;
};

/// Whether the selector has the form "Thumbprint=digits", in either case and with blanks anywhere.
bool ParseThumbprintSelector(std::string_view selector, ByteBufferBase& digits);

}  // namespace tamble
