#include "cert/platform/cert_handles.h"
#include "cert/x509/name.h"
#include "cert/x509/name_compare.h"
#include "framework/code_page.h"

namespace tamble {
namespace {

constexpr size_t kEncodedNameSize = 2000;

CertContextHandle FindBy(HCERTSTORE store, DWORD findType, const void* parameter) {
  return CertContextHandle(
      Crypt32Api::CertFindCertificateInStore(store, kCertEncoding, 0, findType, parameter, nullptr));
}

CertContextHandle FindByEncodedName(HCERTSTORE store, const ByteBuffer& subject) {
  BYTE encoded[kEncodedNameSize];
  CERT_NAME_BLOB name{sizeof encoded, encoded};
  if (subject.StartsWith("*") || !Crypt32Api::CertStrToNameA(X509_ASN_ENCODING, subject.CString(), CERT_X500_NAME_STR,
                                                             nullptr, name.pbData, &name.cbData, nullptr)) {
    return {};
  }
  return FindBy(store, CERT_FIND_SUBJECT_NAME, &name);
}

CertContextHandle FindByNameText(HCERTSTORE store, std::string_view subject) {
  ByteBuffer utf8;
  if (AssignAnsiAsUtf8(utf8, subject).Failed()) return {};
  return FindCertificate(store, [&](PCCERT_CONTEXT context) {
    const CERT_NAME_BLOB& name = context->pCertInfo->Subject;
    ByteBuffer text;
    return NameDerToText({name.pbData, name.cbData}, text).Ok() &&
           (NamesEqual(text.Text(), subject) || NamesEqual(text.Text(), utf8.Text()));
  });
}

/// From the most exact reading of the subject to the loosest.
CertContextHandle FindBySubject(HCERTSTORE store, std::string_view text) {
  constexpr std::string_view kCommonNamePrefix = "CN=";
  ByteBuffer subject;
  if (text.empty() || subject.AssignString(text).Failed()) return {};
  CertContextHandle found = FindByEncodedName(store, subject);
  if (!found) found = FindByNameText(store, text);
  if (!found) found = FindBy(store, CERT_FIND_SUBJECT_STR_A, subject.CString());
  if (!found && text.starts_with(kCommonNamePrefix))
    found = FindBySubject(store, text.substr(kCommonNamePrefix.size()));
  return found;
}

CertContextHandle FindInSystemStore(HCERTSTORE store, const SystemStoreQuery& query) {
  if (ByteBuffer digits; ParseThumbprintSelector(query.subject, digits)) {
    return FindCertificate(store, [&](PCCERT_CONTEXT c) { return IsThumbprintOf(EncodingOf(c), digits.Text()); });
  }
  if (query.der.empty() && query.subject != "*") return FindBySubject(store, query.subject);
  return FindCertificate(store, [&](PCCERT_CONTEXT context) {
    return (query.der.empty() || EqualBytes(query.der, EncodingOf(context))) &&
           (!query.needsKey || HasKeyProperty(context));
  });
}

Status OpenSystemStoreAndFind(Component& owner, const SystemStoreQuery& query, CertContextHandle& found) {
  if (!IsSystemStoreType(query.type)) return kInvalidStore;
  ByteBuffer name;
  TRY(name.AssignString(query.storeName));
  const DWORD location =
      query.type == StoreType::kUser ? CERT_SYSTEM_STORE_CURRENT_USER : CERT_SYSTEM_STORE_LOCAL_MACHINE;
  const CertStoreHandle store(Crypt32Api::CertOpenStore(CERT_STORE_PROV_SYSTEM_A, 0, 0,
                                                        location | CERT_STORE_OPEN_EXISTING_FLAG, name.CString()));
  if (!store) {
    return owner.SetError(kStoreNotOpened, {"The certificate store could not be opened (", Hex(GetLastError()), ")."});
  }
  // The context keeps its store alive.
  found = FindInSystemStore(store.Get(), query);
  if (found) return kOk;
  return owner.SetError(kCertificateNotFound, {"The certificate could not be found (", Hex(GetLastError()), ")."});
}

/// Leaves `pfx` empty when the certificate has no key that may be exported.
Status ExportWithKey(Component& owner, PCCERT_CONTEXT context, ByteBuffer& pfx) {
  CertStoreHandle store;
  TRY(OpenMemoryStore(owner, store));
  if (!Crypt32Api::CertAddCertificateContextToStore(store.Get(), context, CERT_STORE_ADD_REPLACE_EXISTING, nullptr)) {
    return FailWithLastError(owner, "Cannot add certificate to store");
  }
  constexpr DWORD kFlags = EXPORT_PRIVATE_KEYS | REPORT_NO_PRIVATE_KEY | REPORT_NOT_ABLE_TO_EXPORT_PRIVATE_KEY;
  CRYPT_DATA_BLOB blob{};
  if (!Crypt32Api::PFXExportCertStore(store.Get(), &blob, L"", kFlags)) return kOk;
  TRY(pfx.Resize(blob.cbData));
  blob.pbData = pfx.Data();
  if (!Crypt32Api::PFXExportCertStore(store.Get(), &blob, L"", kFlags)) {
    return FailWithLastError(owner, "Cannot export certificate");
  }
  pfx.Truncate(blob.cbData);
  return kOk;
}

Status ContextToStore(Component& owner, PCCERT_CONTEXT context, CertStore& store) {
  SecureByteBuffer pfx;
  TRY(ExportWithKey(owner, context, pfx));
  store = {};
  if (pfx.IsEmpty()) {
    X509Certificate certificate;
    TRY(ParseX509Certificate(EncodingOf(context), certificate));
    return store.AddCertificate(certificate);
  }
  ByteBuffer text;
  const Status status = store.Load(pfx, {.errorText = &text});
  return status.Ok() ? kOk : owner.SetError(status, text.Text());
}

}  // namespace

Status LoadFromSystemStore(Component& owner, const SystemStoreQuery& query, CertStore& store,
                           std::unique_ptr<PlatformCertificate>& found) {
  auto certificate = MakeUnique<WindowsCertificate>();
  if (!certificate) return kOutOfMemory;
  TRY(OpenSystemStoreAndFind(owner, query, certificate->context));
  TRY(ContextToStore(owner, certificate->context.Get(), store));
  found = std::move(certificate);
  return kOk;
}

}  // namespace tamble
