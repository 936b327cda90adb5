/*
 * Keeps the certificates and keys that were read from a file and tracks which of them is current.
 * The selection has two levels: the store's selectedIndex names an entry, and the entry's own
 * names a certificate and the key at the same index. The Add methods append entries without
 * touching the selection, the Select methods set it, and the Current accessors follow it. When the
 * sole entry is a collection, selecting looks among its certificates instead of among entries.
 */
#include "cert/store/cert_store.h"

#include "cert/store/pfx_content.h"
#include "cert/x509/name_compare.h"

namespace tamble {
namespace {

using Kind = CertStoreEntry::Kind;

/// The certificates that can be selected: those of a collection that is the only entry, or else one for each entry.
class Choices {
 public:
  explicit Choices(CertStore& store)
      : store(store), inside(store.entries.Count() == 1 && store.entries[0].IsCollection()) {}

  size_t Count() const { return inside ? store.entries[0].certificates.Count() : store.entries.Count(); }

  /// Null for an entry without a certificate.
  const X509Certificate* At(size_t index) const {
    return inside ? store.entries[0].certificates.At(index) : store.entries[index].Certificate();
  }

  template <class Predicate>
  size_t Find(Predicate matches) const {
    for (size_t i = 0; i < Count(); ++i) {
      if (At(i) != nullptr && matches(*At(i))) return i;
    }
    return kNotFound;
  }

  // With a lone PFX entry, index 2 sets the store's index to 0 and the entry's to 2. With several
  // entries, it sets the store's index to 2 and leaves the entry's own alone.
  Status Select(size_t index) const {
    if (index == kNotFound) return kCertificateNotFound;
    store.selectedIndex = inside ? 0 : index;
    if (inside) store.entries[0].selectedIndex = index;
    return kOk;
  }

 private:
  CertStore& store;
  bool inside;
};

}  // namespace

Status CertStoreEntry::CopyFrom(const CertStoreEntry& other) {
  kind = other.kind;
  selectedIndex = other.selectedIndex;
  TRY(certificates.CopyFrom(other.certificates));
  TRY(keys.CopyFrom(other.keys));
  return pfxDer.Assign(other.pfxDer);
}

// A key without a type is only a placeholder, so the certificate's public key is given instead.
// The placeholder itself is returned only when there is no certificate.
const KeyStore* CertStoreEntry::Key() const {
  const KeyStore* key = keys.At(selectedIndex);
  if (key != nullptr && key->type != KeyType::kNone) return key;
  return Certificate() != nullptr ? &Certificate()->PublicKey() : key;
}

Status CertStore::CopyFrom(const CertStore& other) {
  selectedIndex = other.selectedIndex;
  storeType = other.storeType;
  TRY(data.Assign(other.data));
  TRY(fileName.Assign(other.fileName));
  TRY(password.Assign(other.password));
  return entries.CopyFrom(other.entries);
}

void CertStore::ClearEntries() {
  entries.Clear();
  selectedIndex = kNotFound;
}

CertStoreEntry* CertStore::AddEntry(Kind kind) {
  CertStoreEntry* entry = entries.AppendNew();
  if (entry != nullptr) entry->kind = kind;
  return entry;
}

Status CertStore::AddCertificate(const X509Certificate& certificate) {
  CertStoreEntry* entry = AddEntry(Kind::kCertificate);
  return entry != nullptr ? entry->certificates.AppendCopy(certificate) : kOutOfMemory;
}

Status CertStore::AddKey(const KeyStore& key) {
  CertStoreEntry* entry = AddEntry(Kind::kKey);
  return entry != nullptr ? entry->keys.AppendCopy(key) : kOutOfMemory;
}

Status CertStore::AddPfx(const PfxContent& pfx, ByteView der) {
  CertStoreEntry* entry = AddEntry(Kind::kPfx);
  if (entry == nullptr) return kOutOfMemory;
  TRY(entry->pfxDer.Assign(der));
  TRY(entry->certificates.CopyFrom(pfx.certificates));
  // A file of keys alone still offers its first. A key that is not its certificate's own is left out, whatever id
  // ties them, so that the certificate cannot sign with a stranger's key.
  TRY(entry->keys.SetCount(pfx.certificates.IsEmpty() ? pfx.keys.Count() : pfx.certificates.Count()));
  for (size_t i = 0; i < entry->keys.Count(); ++i) {
    const KeyStore* key = pfx.KeyOfCertificate(i);
    if (key == nullptr) continue;
    // Stays true where there is no certificate to compare with, which is how a file of keys alone
    // keeps its keys.
    bool belongs = true;
    if (const X509Certificate* certificate = pfx.certificates.At(i))
      TRY(key->HasPublicHalf(certificate->PublicKey(), belongs));
    if (belongs) TRY(entry->keys[i].CopyFrom(*key));
  }
  return kOk;
}

Status CertStore::PairKeysWithCertificates(bool& paired) {
  Vector<CertStoreEntry*> pairs;
  for (const CertStoreEntry& holder : entries) {
    if (holder.kind != Kind::kKey || !holder.Key()->HasPrivateKey()) continue;
    KeyStore publicKey;
    TRY(holder.Key()->ExportPublicKey(publicKey));
    for (CertStoreEntry& entry : entries) {
      // A bare certificate answers Key() with its public key. Once paired it is a kPair, so a
      // second copy of the same private key is not added to it.
      if (entry.kind != Kind::kCertificate || !publicKey.Equals(*entry.Key())) continue;
      TRY(entry.keys.AppendCopy(*holder.Key()));
      entry.kind = Kind::kPair;
      TRY(pairs.Append(&entry));
    }
  }

  // The entries stay where they are in memory, so it is their contents that are put in order.
  CertStoreEntryList ordered;
  TRY(ordered.SetCount(entries.Count()));
  // Pairs take the first places, and the rest follow in their old order. Take certificate A, a
  // key, and certificate B that the key fits: pairs holds only B and next starts at 1, so A goes
  // to 1, the key to 2 and B to 0.
  size_t next = pairs.Count();
  for (CertStoreEntry& entry : entries) {
    const size_t rank = std::find(pairs.begin(), pairs.end(), &entry) - pairs.begin();
    ordered[rank < pairs.Count() ? rank : next++] = std::move(entry);
  }
  entries = std::move(ordered);
  paired = !pairs.IsEmpty();
  return kOk;
}

Status CertStore::SelectBySubject(std::string_view selector) {
  if (entries.IsEmpty()) return kOk;
  if (selector.empty() || selector == "*") {
    selectedIndex = 0;
    return kOk;
  }

  const Choices choices(*this);
  if (ByteBuffer digits; ParseThumbprintSelector(selector, digits)) {
    const size_t index = choices.Find([&](const X509Certificate& c) { return c.MatchesThumbprint(digits.Text()); });
    // A thumbprint that fits no certificate is not yet a failure: the whole selector is then tried
    // as a name.
    if (index != kNotFound) return choices.Select(index);
  }
  PackedStringList subjects;
  // A choice without a certificate adds an empty subject, so that positions in the list stay equal
  // to positions in choices.
  for (size_t i = 0; i < choices.Count(); ++i) {
    TRY(subjects.AppendString(choices.At(i) != nullptr ? choices.At(i)->tbs.subject.Text() : ""));
  }
  return choices.Select(FindNameInList(subjects, selector));
}

// In a store of one collection, the index returned is that of the certificate inside it, not that
// of an entry. Ignoring the status loses nothing, as Select fails only for kNotFound, which the
// caller gets anyway.
size_t CertStore::SelectByDer(ByteView der) {
  const Choices choices(*this);
  const size_t index = choices.Find([&](const X509Certificate& certificate) { return certificate.der.Equals(der); });
  choices.Select(index).Ignore();
  return index;
}

const X509Certificate* CertStore::CurrentCertificate() const {
  return entries.IsEmpty() ? nullptr : CurrentEntry()->Certificate();
}

const KeyStore* CertStore::CurrentKey() const { return entries.IsEmpty() ? nullptr : CurrentEntry()->Key(); }

bool CertStore::CurrentHasPrivateKey() const { return CurrentKey() != nullptr && CurrentKey()->HasPrivateKey(); }

Status CertStore::CollectCertificates(X509CertificateList& certificates) const {
  for (const CertStoreEntry& entry : entries) {
    for (const X509Certificate& certificate : entry.certificates) TRY(certificates.AppendCopy(certificate));
  }
  return kOk;
}

// The digits come out without spaces and tabs, so "thumbprint=AB cd" gives "ABcd". Whether they
// are hex is not tested here.
bool ParseThumbprintSelector(std::string_view selector, ByteBufferBase& digits) {
  const SplitText sides = SplitAtChar(selector, '=');
  return sides.found && EqualsIgnoreCase(Trimmed(sides.before), "Thumbprint") &&
         digits.AssignString(sides.after).Ok() && digits.ReplaceAllText(" ", "").Ok() &&
         digits.ReplaceAllText("\t", "").Ok();
}

}  // namespace tamble
