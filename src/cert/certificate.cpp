#include "cert/certificate.h"

#include "cert/der/oid_names.h"
#include "cert/x509/certificate_creation.h"
#include "cert/x509/certificate_writer.h"
#include "crypto/crypto_status.h"

namespace tamble {
namespace {

constexpr std::string_view kPersonalStore = "MY";

bool IsCollectionType(StoreType type) {
  using enum StoreType;
  return type == kPfxFile || type == kPfxData || type == kP7bFile || type == kP7bData;
}

/// The certificate of the object's store, or a placeholder for a bare key.
Status CertificateOrPlaceholder(const CertStore& store, X509Certificate& certificate) {
  if (store.CurrentCertificate() != nullptr) return certificate.CopyFrom(*store.CurrentCertificate());
  if (store.CurrentKey() == nullptr) return kCertificateNotFound;
  return MakeSelfSignedCertificate(*store.CurrentKey(), certificate);
}

}  // namespace

Certificate::Certificate() { storeData.AssignString(kPersonalStore).Ignore(); }

Status Certificate::CopyFrom(const Certificate& other) {
  platform = other.platform ? other.platform->Duplicate() : nullptr;
  storeType = other.storeType;
  TRY(store.CopyFrom(other.store));
  TRY(storeData.Assign(other.storeData));
  return storePassword.Assign(other.storePassword);
}

void Certificate::Clear() {
  storeType = StoreType::kUser;
  storeData.Clear();
  storePassword.Clear();
  Deselect();
}

void Certificate::Deselect() {
  platform.reset();
  store = {};
}

Status Certificate::Record(Status status) {
  if (status.Failed()) SetErrorCode(status);
  return status;
}

Status Certificate::SetStore(ByteView newStore, std::string_view password, std::string_view subject, StoreType type,
                             bool needsKey) {
  storeType = type;
  TRY(storeData.Assign(newStore));
  TRY(SetStorePassword(password));
  return SelectSubject(subject, needsKey);
}

Status Certificate::SelectSubject(std::string_view subject, bool needsKey) {
  ByteBuffer selector;  // The argument may view the certificate that is about to go.
  TRY(selector.AssignString(subject));
  Deselect();
  if (IsSystemStoreType(storeType) && selector.IsEmpty()) return kOk;
  const Status status = IsSystemStoreType(storeType) ? SelectInSystemStore(selector.Text(), {}, needsKey)
                                                     : SelectInStoreData(selector.Text());
  if (status.Failed()) Deselect();
  return Record(status);
}

Status Certificate::LoadStore(bool fileAllowed) {
  Deselect();
  ByteBuffer text;
  const Status status =
      store.Load(storeData, {.fileAllowed = fileAllowed, .password = storePassword.Text(), .errorText = &text});
  if (status.Ok()) return kOk;
  Deselect();
  return SetError(status, text.Text());
}

Status Certificate::SelectInStoreData(std::string_view subject) {
  TRY(LoadStore(IsFileStoreType(storeType)));
  if (store.entries.IsEmpty() || store.SelectBySubject(subject).Failed()) {
    return SetError(kCertificateNotFound, "Cannot find specified certificate.");
  }
  if (storeType != StoreType::kAuto && CheckStoreType(storeType).Failed()) {
    return SetError(kStoreNotOpened, "The certificate store could not be opened (0x80092002).");
  }
  storeType = store.storeType;
  return kOk;
}

Status Certificate::SelectInSystemStore(std::string_view subject, ByteView der, bool needsKey) {
  return LoadFromSystemStore(*this, {storeType, storeData.Text(), subject, der, needsKey}, store, platform);
}

Status Certificate::SelectInCollection(ByteView der) {
  if (store.entries.IsEmpty() && !storeData.IsEmpty() && !storeData.Equals(kPersonalStore)) TRY(SelectSubject("*"));
  platform.reset();
  return store.SelectByDer(der) != kNotFound ? kOk : kCertificateNotFound;
}

Status Certificate::Load(ByteView value) {
  if (value.empty()) return kOk;
  SecureByteBuffer bytes;  // The argument may view the certificate that is about to go.
  TRY(bytes.Assign(value));

  const bool searchesStore = IsSystemStoreType(storeType) || IsCollectionType(storeType);
  if (CertStore parsed; searchesStore && parsed.LoadAutoDetect(bytes).Ok() && parsed.CurrentCertificate() != nullptr) {
    const ByteView der = parsed.CurrentCertificate()->der;
    if (IsSystemStoreType(storeType)) {
      if (SelectInSystemStore({}, der, false).Ok()) return kOk;
      ClearError();
    } else if (const Status status = SelectInCollection(der); status != kCertificateNotFound) {
      return status;
    }
  }

  storeData = std::move(bytes);
  storePassword.Clear();
  TRY(LoadStore(false));
  if (store.entries.IsEmpty()) return SetError(kCertificateNotFound, "Cannot find specified certificate.");
  storeType = store.storeType;
  return kOk;
}

Status Certificate::LoadEncoded(ByteView der) {
  X509Certificate certificate;
  const Status status = ParseSingleCertificate(der, certificate);
  Clear();
  TRY(Record(status));
  storeType = store.storeType = StoreType::kPemData;
  TRY(storeData.Assign(certificate.der));
  return store.AddCertificate(certificate);
}

Status Certificate::CheckStoreType(StoreType configured) const {
  return StoreTypeFits(configured, store.storeType) ? kOk : kStoreNotOpened;
}

std::string_view Certificate::SignatureAlgorithm() const {
  return Decoded() != nullptr ? OidToName(Decoded()->tbs.signature.oid.Text()) : "";
}

Status Certificate::SerialNumber(ByteBufferBase& hex) const {
  hex.Clear();
  if (Decoded() == nullptr) return kOk;
  TRY(Decoded()->SerialNumberHex(hex));
  return hex.IsEmpty() ? hex.AssignString("00") : kOk;
}

Status Certificate::SubjectAltNames(ByteBufferBase& text, bool withPrefixes) const {
  text.Clear();
  return Decoded() != nullptr ? Decoded()->SubjectAltNameText(text, withPrefixes) : kOk;
}

Status Certificate::CrlDistributionPoints(ByteBufferBase& text) const {
  text.Clear();
  return Decoded() != nullptr ? Decoded()->CrlDistributionPointsText(text) : kOk;
}

Status Certificate::GetPem(ByteBufferBase& text) {
  text.Clear();
  if (store.entries.IsEmpty()) return kOk;
  X509Certificate certificate;
  const Status status = CertificateOrPlaceholder(store, certificate);
  if (status == kRefusedInFipsMode) return SetError(status, "Unsupported certificate in FIPS mode.");
  return status.Ok() && X509CertificateToPem(certificate, text).Ok() ? kOk : Record(kCertificateNotEncoded);
}

Status Certificate::GetPlatformContext(const void*& context) {
  context = nullptr;
  if (!platform) {
    X509Certificate certificate;
    TRY(Record(CertificateOrPlaceholder(store, certificate)));
    TRY(Record(BuildPlatformContext(*this, store, certificate.der, platform)));
  }
  context = platform->Context();
  return kOk;
}

}  // namespace tamble
