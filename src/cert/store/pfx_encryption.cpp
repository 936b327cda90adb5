/*
 * Encrypts and decrypts the contents of PKCS #12 bags and safes, and computes the file's MAC. The
 * algorithm's identifier chooses between two paths: PBES2, left to the shared password encryption,
 * and the RFC 7292 schemes, which are looked up in a table and run here. Decryption judges the
 * password by the shape of the plaintext, not by the MAC. Encryption draws a new salt on each call
 * and writes the algorithm before the ciphertext. The RFC 7292 schemes are refused in FIPS mode.
 */
#include "cert/store/pfx_encryption.h"

#include "cert/der/asn1_node.h"
#include "cert/der/oids.h"
#include "cert/keys/pbes2.h"
#include "crypto/crypto_component.h"
#include "crypto/kdf/kdf_costs.h"
#include "crypto/kdf/pkcs12_kdf.h"
#include "crypto/random.h"
#include "framework/table_lookup.h"

namespace tamble {
namespace {

constexpr int32_t kIterations = 2000;
constexpr size_t kSaltLength = 8;
constexpr size_t kFipsSaltLength = 16;
constexpr size_t kIvLength = 8;
constexpr size_t kMacKeyLength = 20;
// A full AES block, the most that padding can add after the SEQUENCE.
constexpr size_t kLongestPadding = 16;

struct Pkcs12Scheme {
  std::string_view oid;
  EngineId cipher;
  // In bytes: 5 is a 40-bit key, and 16 for triple DES is its two-key form.
  size_t keyLength;
};

constexpr Pkcs12Scheme kSchemes[] = {
    {"1.2.840.113549.1.12.1.1", EngineId::kRc4, 16},       {"1.2.840.113549.1.12.1.2", EngineId::kRc4, 5},
    {"1.2.840.113549.1.12.1.3", EngineId::kTripleDes, 24}, {"1.2.840.113549.1.12.1.4", EngineId::kTripleDes, 16},
    {"1.2.840.113549.1.12.1.5", EngineId::kRc2, 16},       {"1.2.840.113549.1.12.1.6", EngineId::kRc2, 5},
};

const Pkcs12Scheme* FindScheme(std::string_view oid) { return FindRow(kSchemes, &Pkcs12Scheme::oid, oid); }

// Serves both directions. `out` is cleared only once the cipher exists, so a refusal before that
// leaves it as it was.
Status RunPkcs12Pbe(const PbeParameters& pbe, std::string_view password, CipherDirection direction, ByteView input,
                    ByteBufferBase& out) {
  if (ProcessSettings::UseFIPSCompliantAPI) return kRefusedInFipsMode;
  const Pkcs12Scheme* scheme = FindScheme(pbe.oid.Text());
  if (scheme == nullptr) return kStoreNotOpened;
  const bool derivesIv = scheme->cipher != EngineId::kRc4;
  // The key and the IV are separate derivations that each run every iteration, so a block cipher
  // pays twice: 2000 iterations cost 4000 with RC2 but 2000 with RC4, which takes no IV. Paying
  // comes first, so a refused cost has derived nothing.
  for (int i = derivesIv ? 2 : 1; i > 0; --i) TRY(SpendKdfCost(pbe.budget, pbe.iterations, kMostPasswordIterations));

  const Pkcs12Kdf kdf{"SHA1", AsBytes(password), pbe.salt};
  SecureByteBuffer key;
  SecureByteBuffer iv;
  TRY(kdf.DeriveKey(pbe.iterations, scheme->keyLength, key));
  CipherParameters parameters{.key = key, .direction = direction};
  if (derivesIv) {
    TRY(kdf.DeriveIv(pbe.iterations, kIvLength, iv));
    parameters.iv = iv;
    parameters.mode = CipherMode::kCbc;
    parameters.padding = CipherPadding::kPkcs7;
  }

  CryptoComponent holder;
  TRY(holder.CreateCipher(scheme->cipher, parameters));
  out.Clear();
  // The direction is already in the parameters, so this call decrypts too.
  return holder.Cipher()->Encrypt(input, out);
}

// `pbe.salt` is the whole parameters element here, and the real salt and iterations are read out
// of it. A pseudorandom function other than HMAC-SHA256 gives kStoreNotOpened.
Status DecryptPbes2(const PbeParameters& pbe, std::string_view password, ByteView input, ByteBufferBase& out) {
  PemEncryption encryption{.password = password, .budget = pbe.budget};
  TRY(ReadPbes2Parameters(pbe.salt, encryption));
  return encryption.digest == kPbkdf2Sha256 ? DecryptWithPasswordInto(input, encryption, out) : kStoreNotOpened;
}

// Accepts a tail of up to 16 bytes: 100 bytes that begin with a SEQUENCE of 92 pass, with one of
// 80 they do not.
bool IsPaddedSequence(ByteView bytes) {
  Asn1Node tree;
  return tree.ParseTree(bytes).Ok() && tree.Tag() == tag::kSequence &&
         bytes.size() - tree.Bytes().size() <= kLongestPadding;
}

Status DecryptAndCheck(const PbeParameters& pbe, std::string_view password, ByteView input, ByteBufferBase& out) {
  const Status status = pbe.oid.Equals(oid::kPbes2)
                            ? DecryptPbes2(pbe, password, input, out)
                            : RunPkcs12Pbe(pbe, password, CipherDirection::kDecrypt, input, out);
  // A wrong key mostly shows as broken padding, so these failures count as a wrong password. RC4
  // has no padding, which leaves the shape check below to notice it.
  if (status == kPartialBlock || status == kBadCipherPadding || status == kPlatformBadLength) return kWrongPassword;
  TRY(status);
  return IsPaddedSequence(out) ? kOk : kWrongPassword;
}

// Writes SEQUENCE { oid, SEQUENCE { salt, iterations } }; the final call closes both.
Status WritePkcs12Algorithm(const PbeParameters& pbe, DerWriter& writer) {
  TRY(DerOpenConstructed(writer));
  TRY(DerAppendOid(writer, pbe.oid.Text()));
  TRY(DerOpenConstructed(writer));
  TRY(DerAppendElement(writer, pbe.salt, tag::kOctetString));
  TRY(DerAppendInteger(writer, pbe.iterations));
  return DerCloseSeveral(writer, 2);
}

}  // namespace

Status DecryptPkcs12Content(const PbeParameters& parameters, std::string_view password, ByteView input,
                            ByteBufferBase& out) {
  const Status status = DecryptAndCheck(parameters, password, input, out);
  // Only an empty password gets a second attempt, and only after kWrongPassword. That attempt
  // spends the budget again.
  if (status != kWrongPassword || !password.empty()) return status;
  // Writers differ on whether the empty password has a terminator. One NUL derives the keys of those that give it one.
  constexpr uint8_t kOneNul[] = {0};
  return DecryptAndCheck(parameters, AsText(kOneNul), input, out);
}

Status AppendEncryptedPkcs12Content(DerWriter& writer, std::string_view oid, std::string_view password, ByteView input,
                                    uint8_t tag) {
  ByteBuffer salt;
  ByteBuffer ciphertext;
  TRY(RandomBytes(ProcessSettings::UseFIPSCompliantAPI ? kFipsSaltLength : kSaltLength, salt));

  if (const std::string_view cipher = Pbes2CipherName(oid); !cipher.empty()) {
    PemEncryption encryption{cipher, password, salt, kPbkdf2Sha256, kIterations};
    ByteBuffer iv;
    // Encrypting must come before the algorithm is written, because it produces the IV that the
    // algorithm records.
    TRY(EncryptWithPassword(input, encryption, iv, ciphertext));
    encryption.iv = iv;
    TRY(WritePbes2Algorithm(oid, encryption, writer));
  } else {
    PbeParameters pbe{.salt = salt, .iterations = kIterations};
    TRY(pbe.oid.AssignString(oid));
    // An identifier that is in neither family fails here, before anything is appended to `writer`.
    TRY(RunPkcs12Pbe(pbe, password, CipherDirection::kEncrypt, input, ciphertext));
    TRY(WritePkcs12Algorithm(pbe, writer));
  }
  return DerAppendElement(writer, ciphertext, tag);
}

// The key is as long as a SHA-1 digest. The single iteration has to agree with what the file's
// MacData says.
Status ComputePkcs12Mac(std::string_view password, ByteView salt, ByteView data, ByteBufferBase& mac) {
  SecureByteBuffer key;
  TRY(Pkcs12Kdf{"SHA1", AsBytes(password), salt}.DeriveMacKey(1, kMacKeyLength, key));
  return HmacOneShot(EngineId::kHmacSha1, key, data, mac);
}

}  // namespace tamble
