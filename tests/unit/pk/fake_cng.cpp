/*
 * Replaces the entries of CngApi with functions that do the work in this library's own software
 * engines. A handle is a running number that leads to an Object in one global map, whether it
 * means a provider, a key or a secret. Callers open or import, set properties, finalize, and then
 * compute or export; they have to free what they own. The active FakeCng counts calls and can make
 * a chosen one fail. Its destructor restores the entries and reports leftover objects. As the
 * table, the map and the pointer are global, only one fake can be active at a time.
 */
#include "fake_cng.h"

#include <map>
#include <random>

#include "pk/big_int.h"
#include "pk/ec/ecdh.h"
#include "pk/ec/soft_ec_provider.h"
#include "test_keys.h"

namespace tamble {
namespace {

using namespace std::string_view_literals;
using Name = std::wstring_view;

constexpr auto kInvalidParameter = static_cast<LONG>(0xC000000D);

// A provider, a key or a secret.
struct Object {
  // Decides which of the parts below are in use. A provider keeps its own name here; secrets and
  // opened stored keys leave it empty.
  std::wstring algorithm;
  // Such a key must not be freed by the caller; the destructor of FakeCng removes it.
  bool ownedByCertificate = false;
  // Keys created or imported through NCrypt start with false, and only the export policy property
  // turns it on for them. Those of BCrypt stay exportable.
  bool exportable = true;
  // The name and scope under which the key was opened, kept so that NCryptDeleteKey can find its
  // entry in storedKeys.
  FakeCng::StoredKey stored;
  RsaKeyParts rsa;
  DsaKeyParts dsa;
  EcKeyParts ec;
  // Set only in an EC secret, which holds both keys and computes nothing before the derivation.
  EcKeyParts peer;
  // Diffie-Hellman. A secret keeps its value in y.
  ULONG length = 0;
  BigInt p, g, y, x;
};

// The replacements are plain functions and lambdas without captures, so this is how they reach the
// active fake.
FakeCng* fake;
// Entries of a map stay in place on insertion. New relies on that when the name it gets is a view
// into another entry, as in BCryptGenerateKeyPair.
std::map<ULONG_PTR, Object> objects;
// Counted up before use, so the first handle is 1 and null never refers to an object. Numbers are
// not used again, so an old handle cannot hit a new object.
ULONG_PTR lastHandle = 0;

// A macro, because it has to return from the function that uses it. With failingCall 3, the third
// counted call returns the injected failure and the fourth works again. It comes before any object
// is made, so a call that fails this way leaves nothing to free.
#define COUNT_CALL() \
  if (++fake->calls == fake->failingCall) return FakeCng::kInjectedFailure.Code()

template <class Handle>
Object& New(Handle* handle, Name algorithm) {
  *handle = reinterpret_cast<Handle>(++lastHandle);
  objects[lastHandle].algorithm = algorithm;
  return objects[lastHandle];
}

template <class Handle>
Object& Find(Handle handle) {
  // Throws for a handle that is null, unknown or already freed, which ends the test.
  return objects.at(reinterpret_cast<ULONG_PTR>(handle));
}

// The pack takes up the flags that some of the real functions have and others lack. Freeing is not
// counted as a call, so it never receives the injected failure.
template <class Handle, class... Flags>
LONG WINAPI Free(Handle handle, Flags...) {
  CHECK_FALSE(Find(handle).ownedByCertificate);
  objects.erase(reinterpret_cast<ULONG_PTR>(handle));
  return 0;
}

// The first call learns a length that is too generous, as it is with the real decryption.
LONG Deliver(ByteView bytes, PUCHAR output, ULONG capacity, ULONG* length) {
  *length = bytes.size() + (output == nullptr ? 3 : 0);
  // A length query writes no data. For a result of 256 bytes it announces 259, and the second call
  // then sets 256, so callers have to trim to the length from the second call.
  if (output == nullptr) return 0;
  REQUIRE(capacity >= bytes.size());
  std::copy(bytes.begin(), bytes.end(), output);
  return 0;
}

// Blobs.

using Fields = std::vector<std::pair<ByteBuffer*, ULONG>>;

// Copies the record out, since the blob's bytes need not be aligned for it. It does not know the
// blob's size, so the caller answers for at least sizeof(Header) bytes.
template <class Header>
Header HeaderOf(const void* blob) {
  Header header;
  std::memcpy(&header, blob, sizeof header);
  return header;
}

// Cuts the numbers off one after the other in the order of the fields, so that order has to be the
// blob's layout. Bytes left at the end fail the check.
void Unpack(ByteView numbers, const Fields& fields) {
  for (const auto& [part, length] : fields) {
    REQUIRE(numbers.size() >= length);
    REQUIRE_OK(part->Assign(numbers.first(length)));
    numbers = numbers.subspan(length);
  }
  CHECK(numbers.empty());
}

// The reverse of Unpack. Each number goes through BigInt to get its fixed width: 31 significant
// bytes in a field of 32 receive a leading zero.
template <class Header>
ByteBuffer Pack(const Header& header, const Fields& fields) {
  ByteBuffer blob = BufferOf({reinterpret_cast<const uint8_t*>(&header), sizeof header});
  for (const auto& [part, length] : fields) {
    BigInt number;
    REQUIRE_OK(number.SetBytes(*part));
    // Length 0 marks a number that this kind of blob does not carry.
    if (length > 0) REQUIRE_OK(number.AppendUnsignedBytes(length, blob));
  }
  return blob;
}

Fields RsaFields(const BCRYPT_RSAKEY_BLOB& header, RsaKeyParts& key) {
  Fields fields = {{&key.e, header.cbPublicExp}, {&key.n, header.cbModulus}, {&key.p, header.cbPrime1},
                   {&key.q, header.cbPrime2},    {&key.dP, header.cbPrime1}, {&key.dQ, header.cbPrime2},
                   {&key.qInv, header.cbPrime1}, {&key.d, header.cbModulus}};
  // Only the full private blob goes on with the CRT values and d. The others end after q, and a
  // public blob announces primes of length 0.
  if (header.Magic != BCRYPT_RSAFULLPRIVATE_MAGIC) fields.resize(4);
  return fields;
}

// q is not among the fields because it sits in the header, so whoever packs or unpacks copies it
// separately. x has the length of q, 20 bytes, and is left out of a public blob.
Fields DsaFields(const BCRYPT_DSA_KEY_BLOB& header, DsaKeyParts& key) {
  const ULONG xLength = header.dwMagic == BCRYPT_DSA_PRIVATE_MAGIC ? sizeof header.q : 0;
  return {{&key.p, header.cbKey}, {&key.g, header.cbKey}, {&key.y, header.cbKey}, {&key.x, xLength}};
}

struct Curve {
  CurveId id;
  Name signing;
  // For ECDSA and for ECDH, the public and the private one.
  ULONG magics[2][2];
};

// Export uses the numeric CurveId as an index here, so the order has to be that of the
// enumeration.
constexpr Curve kCurves[] = {
    {CurveId::kSecp256r1,
     BCRYPT_ECDSA_P256_ALGORITHM,
     {{BCRYPT_ECDSA_PUBLIC_P256_MAGIC, BCRYPT_ECDSA_PRIVATE_P256_MAGIC},
      {BCRYPT_ECDH_PUBLIC_P256_MAGIC, BCRYPT_ECDH_PRIVATE_P256_MAGIC}}},
    {CurveId::kSecp384r1,
     BCRYPT_ECDSA_P384_ALGORITHM,
     {{BCRYPT_ECDSA_PUBLIC_P384_MAGIC, BCRYPT_ECDSA_PRIVATE_P384_MAGIC},
      {BCRYPT_ECDH_PUBLIC_P384_MAGIC, BCRYPT_ECDH_PRIVATE_P384_MAGIC}}},
    {CurveId::kSecp521r1,
     BCRYPT_ECDSA_P521_ALGORITHM,
     {{BCRYPT_ECDSA_PUBLIC_P521_MAGIC, BCRYPT_ECDSA_PRIVATE_P521_MAGIC},
      {BCRYPT_ECDH_PUBLIC_P521_MAGIC, BCRYPT_ECDH_PRIVATE_P521_MAGIC}}},
};

void ImportRsa(Name type, ByteView blob, Object& key) {
  const auto header = HeaderOf<BCRYPT_RSAKEY_BLOB>(blob.data());
  const std::map<ULONG, Name> types = {{BCRYPT_RSAPUBLIC_MAGIC, BCRYPT_RSAPUBLIC_BLOB},
                                       {BCRYPT_RSAPRIVATE_MAGIC, BCRYPT_RSAPRIVATE_BLOB},
                                       {BCRYPT_RSAFULLPRIVATE_MAGIC, BCRYPT_RSAFULLPRIVATE_BLOB}};
  // The blob's type and magic have to agree, and the length in bits has to fit the one in bytes,
  // as 2048 does with 256. An unknown magic throws in at().
  CHECK((types.at(header.Magic) == type && header.BitLength == 8 * header.cbModulus));
  key.algorithm = BCRYPT_RSA_ALGORITHM;
  Unpack(blob.subspan(sizeof header), RsaFields(header, key.rsa));
  // This kind of blob has the primes but no d. When p is that of the test key, the whole key is
  // put in, so that private operations work.
  if (header.Magic == BCRYPT_RSAPRIVATE_MAGIC && key.rsa.p.Equals(TestRsaKey().p)) key.rsa = TestRsaKey();
}

void ImportEc(Name type, ByteView blob, Object& key) {
  const auto header = HeaderOf<BCRYPT_ECCKEY_BLOB>(blob.data());
  const bool isPrivate = type == BCRYPT_ECCPRIVATE_BLOB;
  for (const Curve& curve : kCurves) {
    // The magic alone tells the curve and the use. As an index, false means ECDSA and true ECDH.
    for (const bool agrees : {false, true}) {
      if (curve.magics[agrees][isPrivate] != header.dwMagic) continue;
      key.algorithm = agrees ? L"ECDH" : curve.signing;
      key.ec.curveId = curve.id;
    }
  }
  // Still empty if no magic has matched.
  REQUIRE_FALSE(key.algorithm.empty());
  Unpack(blob.subspan(sizeof header),
         {{&key.ec.Qx, header.cbKey}, {&key.ec.Qy, header.cbKey}, {&key.ec.d, isPrivate ? header.cbKey : 0}});
  // An x of zeros means that the caller had no public key to give. Once it is cleared, the call
  // below computes the public key from d.
  if (key.ec.Qx.Equals(Repeated(header.cbKey, 0))) key.ec.Qx.Clear();
  REQUIRE_OK(ComputeEcPublicKeySoft(key.ec));
}

// Reads p and g, and as many of y and x as there are.
void ImportDh(ByteView numbers, ULONG length, Object& key) {
  key.length = length;
  // DH parameters end after g, a public blob after y and a private one after x; the end of the
  // bytes tells which it was.
  for (BigInt* number : {&key.p, &key.g, &key.y, &key.x}) {
    if (numbers.empty()) break;
    REQUIRE(numbers.size() >= length);
    REQUIRE_OK(number->SetBytes(numbers.first(length)));
    numbers = numbers.subspan(length);
  }
}

ByteBuffer Export(Name type, Object& key) {
  if (type.starts_with(L"RSA")) {
    const bool isFull = type == BCRYPT_RSAFULLPRIVATE_BLOB;
    const ULONG length = key.rsa.n.Length();
    // Each prime takes half the modulus, such as 128 of 256 bytes. In a public blob the length is
    // 0, and Pack skips them.
    const ULONG half = isFull ? length / 2 : 0;
    const ULONG magic = isFull ? BCRYPT_RSAFULLPRIVATE_MAGIC : BCRYPT_RSAPUBLIC_MAGIC;
    const BCRYPT_RSAKEY_BLOB header{magic, 8 * length, key.rsa.e.Length(), length, half, half};
    return Pack(header, RsaFields(header, key.rsa));
  }
  if (type == BCRYPT_DSA_PRIVATE_BLOB) {
    BCRYPT_DSA_KEY_BLOB header{BCRYPT_DSA_PRIVATE_MAGIC, key.dsa.p.Length(), {0, 0, 0, 9}};
    // q travels in the header, which has room for 20 bytes; the fields that follow do not contain
    // it.
    std::copy(key.dsa.q.begin(), key.dsa.q.end(), header.q);
    return Pack(header, DsaFields(header, key.dsa));
  }
  if (type == BCRYPT_DH_PRIVATE_BLOB) {
    // Pack writes only the header here, since the DH numbers are BigInts already and are appended
    // directly, each padded to the key's length.
    ByteBuffer blob = Pack(BCRYPT_DH_KEY_BLOB{BCRYPT_DH_PRIVATE_MAGIC, key.length}, {});
    for (const BigInt* number : {&key.p, &key.g, &key.y, &key.x})
      REQUIRE_OK(number->AppendUnsignedBytes(key.length, blob));
    return blob;
  }
  const bool isPrivate = type == BCRYPT_ECCPRIVATE_BLOB;
  // Every number is padded to the size of the field, for example 66 bytes for P-521.
  const ULONG length = CurveFieldSize(key.ec.curveId);
  return Pack(BCRYPT_ECCKEY_BLOB{kCurves[static_cast<int>(key.ec.curveId)].magics[0][isPrivate], length},
              {{&key.ec.Qx, length}, {&key.ec.Qy, length}, {&key.ec.d, isPrivate ? length : 0}});
}

// RSA and DSA keys are the fixed test keys and the DH secret is a constant; only EC pairs are new
// each time. An algorithm that is not listed, such as ECDH, leaves the key without parts.
void Generate(Object& key) {
  if (key.algorithm == BCRYPT_RSA_ALGORITHM) key.rsa = TestRsaKey();
  if (key.algorithm == BCRYPT_DSA_ALGORITHM) key.dsa = TestDsaKey();
  if (key.algorithm == BCRYPT_DH_ALGORITHM) {
    key.x = BigInt(0x123456789ABC);
    // Needs p and g, so the DH parameters have to be set before the key is finalized.
    REQUIRE_OK(key.g.ModPow(key.x, key.p, key.y));
  }
  for (const Curve& curve : kCurves) {
    if (key.algorithm == curve.signing) REQUIRE_OK(GenerateEcKeyPair(curve.id, key.ec));
  }
}

// Computing.

template <class Engine, class Parts>
std::unique_ptr<Engine> Loaded(const Parts& parts) {
  auto engine = std::make_unique<Engine>();
  REQUIRE_OK(engine->SetKeyParts(parts));
  return engine;
}

// Cuts each character to one byte, which is enough for the ASCII names of algorithms.
std::string Narrow(Name name) { return {name.begin(), name.end()}; }

// Both records start with the hash's name.
RsaSignatureScheme SchemeOf(const void* padding, ULONG flags, std::string& name) {
  // Reading only this member works for PSS as well, so the name is known before the flags are
  // looked at.
  const wchar_t* identifier = HeaderOf<BCRYPT_PKCS1_PADDING_INFO>(padding).pszAlgId;
  // For PKCS #1, CNG takes a null name to mean a signature without a hash identifier. The text is
  // kept in the caller's string, so it stays valid even if the scheme only refers to it.
  name = identifier != nullptr ? Narrow(identifier) : "RAW";
  if (flags == BCRYPT_PAD_PKCS1) return {name};
  REQUIRE_EQ(flags, BCRYPT_PAD_PSS);
  const ULONG saltLength = HeaderOf<BCRYPT_PSS_PADDING_INFO>(padding).cbSalt;
  REQUIRE(saltLength < 256);
  return {name, true, static_cast<int32_t>(saltLength)};
}

// Serves NCrypt and BCrypt alike. The signature is computed for the length query too, so asking
// for the length and then for the bytes counts as two calls.
template <class Handle>
LONG WINAPI Sign(Handle handle, void* padding, PUCHAR hash, ULONG hashLength, PUCHAR output, ULONG capacity,
                 ULONG* length, ULONG flags) {
  COUNT_CALL();
  const Object& key = Find(handle);
  std::string name;
  ByteBuffer signature;
  if (key.algorithm == BCRYPT_RSA_ALGORITHM) {
    REQUIRE_OK(Loaded<RsaKey>(key.rsa)->SignHash({hash, hashLength}, SchemeOf(padding, flags, name), signature));
  } else if (key.algorithm == BCRYPT_DSA_ALGORITHM) {
    // A hash of another length than q is answered with a status and not with a failed check, so
    // that callers can be tested on it.
    if (hashLength != key.dsa.q.Length()) return kInvalidParameter;
    REQUIRE_OK(Loaded<DsaKey>(key.dsa)->SignHash({hash, hashLength}, signature));
  } else {
    // A key made for agreement, with the algorithm ECDH, must not be used to sign.
    REQUIRE(key.algorithm.starts_with(L"ECDSA"));
    REQUIRE_OK(Loaded<EcKey>(key.ec)->SignHash({hash, hashLength}, signature));
  }
  return Deliver(signature, output, capacity, length);
}

template <class Handle>
LONG WINAPI Verify(Handle handle, void* padding, PUCHAR hashBytes, ULONG hashLength, PUCHAR bytes, ULONG length,
                   ULONG flags) {
  COUNT_CALL();
  const Object& key = Find(handle);
  const ByteView hash(hashBytes, hashLength);
  std::string name;
  bool valid = false;
  if (key.algorithm == BCRYPT_DSA_ALGORITHM) {
    // r and s of 20 bytes each.
    REQUIRE_EQ(length, 40);
    if (hashLength != key.dsa.q.Length()) return kInvalidParameter;
    REQUIRE_OK(Loaded<DsaKey>(key.dsa)->VerifyHash(hash, {bytes, length}, valid));
    // DSA reports a wrong signature with another code than RSA and EC do below, so callers have to
    // cope with both.
    return valid ? 0 : static_cast<LONG>(0xC000A000);
  }
  if (key.algorithm == BCRYPT_RSA_ALGORITHM) {
    // The status is dropped on purpose: if the engine rejects the signature's form, valid stays
    // false and the caller gets NTE_BAD_SIGNATURE.
    Loaded<RsaKey>(key.rsa)->VerifyHash(hash, {bytes, length}, SchemeOf(padding, flags, name), valid).Ignore();
  } else {
    // r and s each take the width of a coordinate, which makes 64 bytes for P-256.
    REQUIRE_EQ(length, 2 * key.ec.Qx.Length());
    REQUIRE_OK(Loaded<EcKey>(key.ec)->VerifyHash(hash, {bytes, length}, valid));
  }
  return valid ? 0 : NTE_BAD_SIGNATURE;
}

// The parameter is the member function of RsaKey to call, so encryption and decryption share one
// body.
template <auto kOperation>
LONG WINAPI Crypt(NCRYPT_KEY_HANDLE key, PBYTE data, DWORD dataLength, void* padding, PBYTE output, DWORD capacity,
                  DWORD* length, DWORD flags) {
  COUNT_CALL();
  // A padding record has to be there for OAEP and must be null for PKCS #1.
  REQUIRE_EQ(flags, padding != nullptr ? BCRYPT_PAD_OAEP : BCRYPT_PAD_PKCS1);
  // Without a record an empty name takes its place, as Narrow could not take a null pointer.
  const auto oaep = padding != nullptr ? HeaderOf<BCRYPT_OAEP_PADDING_INFO>(padding) : BCRYPT_OAEP_PADDING_INFO{L""};
  const std::string name = Narrow(oaep.pszAlgId);
  // The record has one hash name, which fills both of the scheme's.
  const RsaEncryptionScheme scheme{padding != nullptr, {oaep.pbLabel, oaep.cbLabel}, name, name};
  ByteBuffer result;
  REQUIRE_OK((*Loaded<RsaKey>(Find(key).rsa).*kOperation)({data, dataLength}, scheme, result));
  return Deliver(result, output, capacity, length);
}

// The derivation's name followed by that of its hash, which counts with its terminator; and the parameters by type.
std::pair<std::wstring, std::map<ULONG, ByteView>> ReadDerivation(LPCWSTR kdfName, const BCryptBufferDesc& list) {
  std::map<ULONG, ByteView> given;
  for (const BCryptBuffer& buffer : std::span(list.pBuffers, list.cBuffers)) {
    // Only a view: the parameters stay in the caller's memory and are good for the duration of the
    // call.
    given[buffer.BufferType] = {static_cast<uint8_t*>(buffer.pvBuffer), buffer.cbBuffer};
  }
  // A type that was not passed becomes an empty view here, so the result is then the derivation's
  // name alone, as with TRUNCATE.
  const ByteView hashName = given[KDF_HASH_ALGORITHM];
  // The size is in bytes and a wide character has two of them. SHA384 with its terminator is 14
  // bytes and gives 7 characters, hence the \0 in the names compared below.
  return {kdfName + std::wstring(reinterpret_cast<const wchar_t*>(hashName.data()), hashName.size() / 2), given};
}

LONG WINAPI DeriveDhKey(BCRYPT_SECRET_HANDLE handle, LPCWSTR kdfName, BCryptBufferDesc* list, PUCHAR output,
                        ULONG capacity, ULONG* length, ULONG) {
  COUNT_CALL();
  auto [choice, given] = ReadDerivation(kdfName, *list);
  ByteBuffer secret;
  // Padded to the key's length, so that leading zeros of the shared value are kept.
  REQUIRE_OK(Find(handle).y.AppendUnsignedBytes(Find(handle).length, secret));
  if (choice == L"TRUNCATE") {
    // CNG hands out the raw secret in little-endian order, unlike the engines here.
    ReverseBytes(secret.MutableView());
    return Deliver(secret, output, capacity, length);
  }
  CHECK((choice == L"HASHSHA384\0"sv));
  ByteBuffer derived;
  REQUIRE_OK(
      DeriveFromSecret(secret, Derivation::kSha384, {given[KDF_SECRET_PREPEND], given[KDF_SECRET_APPEND]}, derived));
  return Deliver(derived, output, capacity, length);
}

LONG WINAPI DeriveEcKey(NCRYPT_SECRET_HANDLE handle, LPCWSTR kdfName, NCryptBufferDesc* list, PBYTE output,
                        DWORD capacity, DWORD* length, ULONG) {
  COUNT_CALL();
  auto [choice, given] = ReadDerivation(kdfName, *list);
  const Object& secret = Find(handle);
  // The agreement itself happens only now, from the two keys that the secret holds.
  const auto key = Loaded<EcKey>(secret.ec);
  ByteBuffer derived;
  // Compared without a hash name, so callers must not pass one; the empty name below leaves the
  // choice to the engine.
  if (choice == BCRYPT_KDF_SP80056A_CONCAT) {
    const ConcatKdfInfo info{given[KDF_ALGORITHMID], given[KDF_PARTYUINFO], given[KDF_PARTYVINFO],
                             given[KDF_SUPPPUBINFO], given[KDF_SUPPPRIVINFO]};
    REQUIRE_OK(key->DeriveKeyConcat(secret.peer, "", info, derived));
    return Deliver(derived, output, capacity, length);
  }
  const std::map<Name, Derivation> derivations = {{L"HASHSHA384\0"sv, Derivation::kSha384},
                                                  {L"HMACSHA256\0"sv, Derivation::kHmacSha256},
                                                  {L"TLS_PRF", Derivation::kTlsPrf},
                                                  {L"TRUNCATE", Derivation::kRaw}};
  const bool isPrf = choice == L"TLS_PRF";
  // The PRF has parameter types of its own for label and seed, but they go into the same two
  // places as the prepended and appended bytes.
  const DerivationInputs inputs{given[isPrf ? KDF_TLS_PRF_LABEL : KDF_SECRET_PREPEND],
                                given[isPrf ? KDF_TLS_PRF_SEED : KDF_SECRET_APPEND], given[KDF_HMAC_KEY]};
  // A derivation that is not in the table throws in at().
  REQUIRE_OK(key->DeriveSecret(secret.peer, derivations.at(choice), inputs, derived));
  if (choice == L"TRUNCATE") ReverseBytes(derived.MutableView());
  return Deliver(derived, output, capacity, length);
}

template <class Handle>
LONG WINAPI Finalize(Handle key, ULONG) {
  COUNT_CALL();
  // The key gets its value only here, so whatever was set between creation and this call is taken
  // into account.
  Generate(Find(key));
  return 0;
}

LONG ExportKey(Object& key, Name type, PUCHAR output, ULONG capacity, ULONG* length) {
  // Comes before the counting, so a refused export of a private key does not shift the number of
  // the call that is to fail.
  if (!key.exportable && type.ends_with(L"PRIVATEBLOB")) return NTE_NOT_SUPPORTED;
  COUNT_CALL();
  return Deliver(Export(type, key), output, capacity, length);
}

template <class Entry, class Lambda>
void Replace(Entry& entry, Lambda lambda) {
  // The lambdas have auto parameters; the type of the entry settles what they are.
  entry = StandInFor(entry, lambda);
}

void FillNCrypt() {
  CngApi::NCryptFreeObject = Free<NCRYPT_HANDLE>;
  CngApi::NCryptFinalizeKey = Finalize<NCRYPT_KEY_HANDLE>;
  CngApi::NCryptSignHash = Sign<NCRYPT_KEY_HANDLE>;
  CngApi::NCryptVerifySignature = Verify<NCRYPT_KEY_HANDLE>;
  CngApi::NCryptEncrypt = Crypt<&RsaKey::Encrypt>;
  CngApi::NCryptDecrypt = Crypt<&RsaKey::Decrypt>;
  CngApi::NCryptDeriveKey = DeriveEcKey;
  Replace(CngApi::NCryptOpenStorageProvider, [](auto* provider, auto name, auto) -> LONG {
    COUNT_CALL();
    New(provider, name);
    return 0;
  });
  Replace(CngApi::NCryptCreatePersistedKey,
          [](auto provider, auto* key, auto algorithm, auto name, auto, auto) -> LONG {
            COUNT_CALL();
            // Only keys without a name are accepted, so nothing is created in the key storage.
            CHECK((Find(provider).algorithm == MS_KEY_STORAGE_PROVIDER && name == nullptr));
            New(key, algorithm).exportable = false;
            return 0;
          });
  Replace(CngApi::NCryptOpenKey, [](auto provider, auto* key, auto name, auto, auto flags) -> LONG {
    COUNT_CALL();
    // A key is found only under the same name and in the same scope. A user's key opened with the
    // machine flag gives NTE_BAD_KEYSET, as does any other provider.
    const FakeCng::StoredKey stored{name, (flags & NCRYPT_MACHINE_KEY_FLAG) != 0};
    if (Find(provider).algorithm != MS_KEY_STORAGE_PROVIDER || !fake->storedKeys.contains(stored))
      return NTE_BAD_KEYSET;
    New(key, L"").stored = stored;
    return 0;
  });
  Replace(CngApi::NCryptDeleteKey, [](auto key, auto) -> LONG {
    COUNT_CALL();
    // Has to come before Free, which erases the object that holds the name. Deleting uses up the
    // handle, so the caller must not free it again.
    fake->storedKeys.erase(Find(key).stored);
    return Free(key);
  });
  Replace(CngApi::NCryptSetProperty, [](auto key, auto name, auto value, auto length, auto) -> LONG {
    COUNT_CALL();
    // Keeps exactly the bytes passed, with a terminator if the caller counted one.
    if (Name(name) == NCRYPT_PIN_PROPERTY) fake->pin.assign(value, value + length);
    if (Name(name) == NCRYPT_LENGTH_PROPERTY) CHECK_EQ(HeaderOf<DWORD>(value), 2048);
    if (Name(name) == NCRYPT_EXPORT_POLICY_PROPERTY) {
      Find(key).exportable = (HeaderOf<DWORD>(value) & NCRYPT_ALLOW_PLAINTEXT_EXPORT_FLAG) != 0;
    }
    return 0;
  });
  Replace(CngApi::NCryptImportKey, [](auto, auto, auto type, auto, auto* handle, auto blob, auto length, auto) -> LONG {
    COUNT_CALL();
    // The import functions fill in the algorithm; ImportEc recognizes an unknown magic by its
    // still being empty.
    Object& key = New(handle, L"");
    key.exportable = false;
    (Name(type).starts_with(L"RSA") ? ImportRsa : ImportEc)(type, {blob, length}, key);
    return 0;
  });
  Replace(CngApi::NCryptExportKey, [](auto key, auto, auto type, auto, auto output, auto capacity, auto* length, auto) {
    return ExportKey(Find(key), type, output, capacity, length);
  });
  Replace(CngApi::NCryptSecretAgreement, [](auto own, auto peer, auto* handle, auto) -> LONG {
    COUNT_CALL();
    CHECK((Find(own).algorithm == L"ECDH" && Find(peer).algorithm == L"ECDH"));
    Object& secret = New(handle, L"");
    // Copies both keys, so the caller may free their handles before deriving from the secret.
    REQUIRE_OK(secret.ec.CopyFrom(Find(own).ec));
    return secret.peer.CopyFrom(Find(peer).ec).Code();
  });
}

void FillBCrypt() {
  CngApi::BCryptCloseAlgorithmProvider = Free<BCRYPT_ALG_HANDLE, ULONG>;
  CngApi::BCryptDeriveKey = DeriveDhKey;
  CngApi::BCryptDestroyKey = Free<BCRYPT_KEY_HANDLE>;
  CngApi::BCryptDestroySecret = Free<BCRYPT_SECRET_HANDLE>;
  CngApi::BCryptFinalizeKeyPair = Finalize<BCRYPT_KEY_HANDLE>;
  CngApi::BCryptSignHash = Sign<BCRYPT_KEY_HANDLE>;
  CngApi::BCryptVerifySignature = Verify<BCRYPT_KEY_HANDLE>;
  Replace(CngApi::BCryptGenRandom, [](auto, auto bytes, auto length, auto) -> LONG {
    // Seeded with its default and kept for the whole run, so the bytes are the same in every run
    // but differ from call to call. This function is not counted either.
    static std::mt19937 generator;
    std::generate_n(bytes, length, std::ref(generator));
    return 0;
  });
  Replace(CngApi::BCryptOpenAlgorithmProvider, [](auto* algorithm, auto name, auto, auto) -> LONG {
    COUNT_CALL();
    New(algorithm, name);
    return 0;
  });
  Replace(CngApi::BCryptGenerateKeyPair, [](auto algorithm, auto* key, auto bits, auto) -> LONG {
    COUNT_CALL();
    // The length is in bytes from here on: 2048 bits become 256.
    New(key, Find(algorithm).algorithm).length = bits / 8;
    return 0;
  });
  Replace(CngApi::BCryptSetProperty, [](auto key, auto name, auto value, auto length, auto) -> LONG {
    COUNT_CALL();
    const auto header = HeaderOf<BCRYPT_DH_PARAMETER_HEADER>(value);
    CHECK((Name(name) == BCRYPT_DH_PARAMETERS && header.dwMagic == BCRYPT_DH_PARAMETERS_MAGIC));
    // The length in the header covers the header and both numbers, and the numbers have to be as
    // long as the key that was created.
    CHECK((header.cbLength == length && header.cbKeyLength == Find(key).length));
    ImportDh(ByteView(value, length).subspan(sizeof header), header.cbKeyLength, Find(key));
    return 0;
  });
  Replace(CngApi::BCryptImportKeyPair,
          [](auto algorithm, auto, auto type, auto* handle, auto blob, auto length, auto) -> LONG {
            COUNT_CALL();
            Object& key = New(handle, Find(algorithm).algorithm);
            const bool isPrivate = Name(type).ends_with(L"PRIVATEBLOB");
            if (key.algorithm == BCRYPT_DH_ALGORITHM) {
              const auto header = HeaderOf<BCRYPT_DH_KEY_BLOB>(blob);
              CHECK_EQ(header.dwMagic, isPrivate ? BCRYPT_DH_PRIVATE_MAGIC : BCRYPT_DH_PUBLIC_MAGIC);
              ImportDh(ByteView(blob, length).subspan(sizeof header), header.cbKey, key);
              return 0;
            }
            // Every algorithm but DH is read as DSA; the check of the magic catches the rest.
            const auto header = HeaderOf<BCRYPT_DSA_KEY_BLOB>(blob);
            CHECK_EQ(header.dwMagic, isPrivate ? BCRYPT_DSA_PRIVATE_MAGIC : BCRYPT_DSA_PUBLIC_MAGIC);
            Unpack(ByteView(blob, length).subspan(sizeof header), DsaFields(header, key.dsa));
            // The header's q has a fixed size of 20 bytes and is taken whole.
            return key.dsa.q.Assign(header.q).Code();
          });
  Replace(CngApi::BCryptExportKey, [](auto key, auto, auto type, auto output, auto capacity, auto* length, auto) {
    return ExportKey(Find(key), type, output, capacity, length);
  });
  Replace(CngApi::BCryptSecretAgreement, [](auto own, auto peer, auto* handle, auto) -> LONG {
    COUNT_CALL();
    Object& secret = New(handle, L"");
    secret.length = Find(own).length;
    // Unlike the EC secret, this one is computed at once, as the peer's y to the power of the own
    // x.
    return Find(peer).y.ModPow(Find(own).x, Find(own).p, secret.y).Code();
  });
}

void FillCertificateFunctions() {
  Replace(CngApi::CryptAcquireCertificatePrivateKey,
          [](auto context, auto flags, auto, auto* handle, auto* keySpec, auto* mustFree) -> BOOL {
            CHECK_EQ(flags, CRYPT_ACQUIRE_ALLOW_NCRYPT_KEY_FLAG | CRYPT_ACQUIRE_SILENT_FLAG);
            // The tests pass a FakeCng::Certificate where the real function takes a certificate
            // context.
            const auto certificate = HeaderOf<FakeCng::Certificate>(context);
            Object& key = New(handle, certificate.algorithm);
            // When the caller is told not to free the key, Free fails the test if it does so all
            // the same.
            key.ownedByCertificate = !certificate.callerFrees;
            key.exportable = certificate.exportable;
            Generate(key);
            *keySpec = certificate.keySpec;
            *mustFree = certificate.callerFrees;
            return TRUE;
          });
  // Free returns 0 for success, while this function has to return a nonzero value.
  Replace(CngApi::CryptReleaseContext, [](auto provider, auto) -> BOOL { return Free(provider) == 0; });
  Replace(CngApi::NCryptTranslateHandle, [](auto, auto* handle, auto provider, auto, auto, auto) -> LONG {
    COUNT_CALL();
    // The new key has its own handle, which has to be freed in addition to the provider's.
    Generate(New(handle, Find(provider).algorithm));
    return 0;
  });
}

}  // namespace

FakeCng::FakeCng(int failingCall) : failingCall(failingCall) {
  fake = this;
  // Empties the table first, so a function that is not replaced below does not reach the platform.
  CngApi::UnloadAll();
  FillNCrypt();
  FillBCrypt();
  FillCertificateFunctions();
}

// Replaces only the NCrypt entries. The others stay as they were, and failingCall 0 means that no
// failure is injected.
FakeCng::FakeCng(KeyStorageOnly) : failingCall(0) {
  fake = this;
  FillNCrypt();
}

FakeCng::~FakeCng() {
  CngApi::UnloadAll();
  CngApi::LoadAll();
  // Callers may not free these, so they are taken out before the leftovers are counted.
  std::erase_if(objects, [](const auto& entry) { return entry.second.ownedByCertificate; });
  CHECK_EQ(objects.size(), 0);
  // Otherwise objects left by one test would be counted against the next.
  objects.clear();
}

}  // namespace tamble
