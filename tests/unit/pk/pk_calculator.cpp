// Answers one request per line, for system tests that compare big numbers, RSA and DSA with other implementations.
// A request is a command and its words; an answer is a status and its results. Bytes are in hex, and "-" stands for
// none.

#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "framework/hex.h"
#include "pk/dh_groups.h"
#include "pk/diffie_hellman.h"
#include "pk/key_component.h"
#include "pk/platform/crypto_api_blobs.h"

#ifdef _WIN32
#include "crypto/platform/cng_api.h"
#endif

using namespace tamble;

namespace {

// The line being answered. Word() takes words off it, so the order of the reads in a command is
// the order of its words.
std::istringstream request;
std::ostringstream results;
// These three outlive a request: a key command fills them, and later lines sign or encrypt with
// holder. Generation fills rsa or dsa alone, so holder keeps the key it had.
KeyComponent holder;
RsaKeyParts rsa;
DsaKeyParts dsa;

// The order of the parts both in a key request and in the answer of a generation.
const std::vector<ByteBuffer*> kRsaParts = {&rsa.e, &rsa.n, &rsa.p, &rsa.q, &rsa.dP, &rsa.dQ, &rsa.qInv, &rsa.d};
const std::vector<ByteBuffer*> kDsaParts = {&dsa.p, &dsa.q, &dsa.g, &dsa.y, &dsa.x};

// A line that has run out of words gives the empty text too, so trailing words that are "-" can be
// left off.
std::string Word() {
  std::string word;
  request >> word;
  return word == "-" ? "" : word;
}

int32_t Small() { return ParseInt(Word()); }

ByteBuffer Bytes() {
  ByteBuffer bytes;
  AppendFromHex(bytes, Word()).Ignore();
  return bytes;
}

BigInt Number() {
  BigInt number;
  number.SetSignedBytes(Bytes()).Ignore();
  return number;
}

// The space goes before the value, since main prints the status first. An empty value becomes the
// "-" that Word() turns back into empty.
Status Put(ByteView bytes) {
  ByteBuffer hex;
  TRY(AppendHex(hex, bytes));
  results << ' ' << (hex.IsEmpty() ? "-" : hex.Text());
  return kOk;
}

Status Put(const BigInt& number) {
  ByteBuffer bytes;
  TRY(number.ToBytes(bytes));
  return Put(bytes);
}

Status Put(const std::vector<ByteBuffer*>& parts) {
  for (const ByteBuffer* part : parts) TRY(Put(*part));
  return kOk;
}

using Command = std::function<Status()>;

// The result overwrites the first operand, as it may.
template <class Operand>
Command Binary(Status (BigInt::*operation)(Operand, BigInt&) const, std::decay_t<Operand> (*read)()) {
  // Operand is deduced from the operation alone: for const BigInt& the reader must give a BigInt,
  // for int32_t an int32_t.
  return [=] {
    BigInt a = Number();
    TRY((a.*operation)(read(), a));
    return Put(a);
  };
}

Command Modular(Status (BigInt::*operation)(const BigInt&, const BigInt&, BigInt&) const) {
  return [=] {
    // Read one by one, because C++ does not fix the order in which the arguments of a call are
    // evaluated. The modulus also takes the result.
    const BigInt a = Number();
    const BigInt b = Number();
    BigInt modulus = Number();
    TRY((a.*operation)(b, modulus, modulus));
    return Put(modulus);
  };
}

// Words: a, b and a bit number. The last two facts are that bit of a and the 32-bit limb that
// holds it: bit 70 asks for limb 70 / 32 = 2.
Status Describe() {
  const BigInt a = Number();
  const BigInt b = Number();
  const int32_t bit = Small();
  BigInt square;
  TRY(a.Square(square));
  TRY(Put(square));
  for (const int64_t fact : std::initializer_list<int64_t>{a.Compare(b), static_cast<int64_t>(a.BitLength()),
                                                           a.TrailingZeroBits(), a.TestBit(bit), a.GetLimb(bit / 32)}) {
    TRY(Put(BigInt(fact)));
  }
  return kOk;
}

Status Parse() {
  const std::string digits = Word();
  const int32_t radix = Small();
  BigInt number;
  TRY(number.ParseDigits(digits, radix, Small()));
  return Put(number);
}

// The answer carries no names, so the other side must list the primes in this same order, the
// export prime last.
Status ListGroups() {
  BigInt prime;
  const auto put = [&](std::string_view digits) { return prime.ParseDigits(digits, 16).Ok() ? Put(prime) : kFailed; };
  for (const std::string_view digits : DhGroupPrimes) TRY(put(digits));
  for (const std::string_view digits : FfdheGroupPrimes) TRY(put(digits));
  return put(DhExportPrime);
}

// Words: the prime, the secret x and the other side's public value. Gives the public value of x
// for generator 2, then the shared secret.
Status Agree() {
  const BigInt prime = Number();
  BigInt x = Number();
  BigInt value;
  TRY(DhComputePublicValue(BigInt(2), prime, value, x));
  TRY(Put(value));
  TRY(DhComputeSharedSecret(Number(), x, prime, value));
  return Put(value);
}

// Then "pkcs1" or "pss", the hash name, the salt length and the hash; to verify, the signature too.
Status UseRsaSignature(bool verify) {
  // Any word but "pss" means PKCS #1, and the salt length needs its place on the line even then.
  const bool usePss = Word() == "pss";
  const std::string hashName = Word();
  const RsaSignatureScheme scheme{hashName, usePss, Small()};
  const ByteBuffer hash = Bytes();
  // To sign, no word is left, so this starts empty and takes the output.
  ByteBuffer signature = Bytes();
  bool valid = false;
  TRY(verify ? holder.RsaVerifyHash(hash, signature, scheme, valid) : holder.RsaSignHash(hash, scheme, signature));
  return verify ? Put(BigInt(valid)) : Put(signature);
}

// Then "pkcs1" or "oaep", the two hash names, the label and the data.
Status UseRsaEncryption(decltype(&KeyComponent::RsaEncrypt) operation) {
  const bool useOaep = Word() == "oaep";
  const std::string hashName = Word();
  const std::string mgf1HashName = Word();
  const ByteBuffer label = Bytes();
  ByteBuffer out;
  TRY((holder.*operation)(Bytes(), {useOaep, label, hashName, mgf1HashName}, out));
  return Put(out);
}

Status UseDsa(bool verify) {
  const ByteBuffer hash = Bytes();
  ByteBuffer signature = Bytes();
  bool valid = false;
  TRY(verify ? holder.DsaVerifyHash(hash, signature, valid) : holder.DsaSignHash(hash, signature, true));
  return verify ? Put(BigInt(valid)) : Put(signature);
}

Provider ReadKey(const std::vector<ByteBuffer*>& parts) {
  // A part given as "-" replaces that of an earlier key too. The key commands call this beside the
  // parts it fills, which relies on the setters taking those by reference.
  for (ByteBuffer* part : parts) *part = Bytes();
  return Provider{Small()};
}

Status WriteRsaBlob() {
  ByteBuffer blob;
  TRY(RsaKeyPartsToCryptoApiBlob(rsa, blob));
  return Put(blob);
}

#ifdef _WIN32
// Then the hash name ("sha1" or "sha256") and the hash: imports the key's "RSA2" blob into an ephemeral CryptoAPI
// container and signs there. Gives the key length that the provider read from the blob, and the signature.
Status SignWithCryptoApi() {
  const ALG_ID algorithm = Word() == "sha1" ? CALG_SHA1 : CALG_SHA_256;
  const ByteBuffer digest = Bytes();
  ByteBuffer blob;
  TRY(RsaKeyPartsToCryptoApiBlob(rsa, blob));
  HCRYPTPROV provider = 0;
  // The older PROV_RSA_FULL type has no SHA-256.
  if (!CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT)) return kFailed;
  HCRYPTKEY key = 0;
  HCRYPTHASH hash = 0;
  DWORD keyBits = 0;
  DWORD size = sizeof(keyBits);
  ByteBuffer signature;
  // The chain stops at the first failure, which leaves the later handles 0 for the clean-up below.
  // HP_HASHVAL takes no length, so the digest must have 20 bytes for SHA-1 and 32 for SHA-256.
  bool done = CryptImportKey(provider, blob.Data(), blob.Length(), 0, 0, &key) &&
              CryptGetKeyParam(key, KP_KEYLEN, reinterpret_cast<BYTE*>(&keyBits), &size, 0) &&
              CryptCreateHash(provider, algorithm, 0, 0, &hash) &&
              CryptSetHashParam(hash, HP_HASHVAL, digest.Data(), 0);
  DWORD length = 0;
  done = done && CryptSignHashA(hash, AT_KEYEXCHANGE, nullptr, 0, nullptr, &length) && signature.Resize(length).Ok() &&
         CryptSignHashA(hash, AT_KEYEXCHANGE, nullptr, 0, signature.Data(), &length);
  // The hash and the key belong to the provider context, so they go before it.
  if (hash != 0) CryptDestroyHash(hash);
  if (key != 0) CryptDestroyKey(key);
  CryptReleaseContext(provider, 0);
  if (!done) return kFailed;
  ReverseBytes(signature.MutableView().first(length));  // CryptoAPI writes it least significant byte first.
  TRY(Put(BigInt(static_cast<int64_t>(keyBits))));
  return Put(signature.View().first(length));
}
#endif

const std::map<std::string, Command> kCommands = {
    {"add", Binary(&BigInt::Add, Number)},
    {"sub", Binary(&BigInt::Sub, Number)},
    {"mul", Binary(&BigInt::Mul, Number)},
    {"div", Binary(&BigInt::Div, Number)},
    {"rem", Binary(&BigInt::Rem, Number)},
    {"mod", Binary(&BigInt::Mod, Number)},
    {"inverse", Binary(&BigInt::ModInverse, Number)},
    {"left", Binary(&BigInt::ShiftLeft, Small)},
    {"right", Binary(&BigInt::ShiftRight, Small)},
    {"pow", Binary(&BigInt::Pow, Small)},
    {"modpow", Modular(&BigInt::ModPow)},
    {"describe", Describe},
    {"parse", Parse},
    {"groups", ListGroups},
    {"agree", Agree},
    {"rsa-key", [] { return holder.SetRsaKey(rsa, ReadKey(kRsaParts)); }},
    {"rsa-generate", [] { return GenerateRsaKey(Small(), rsa).Ok() ? Put(kRsaParts) : kFailed; }},
    {"rsa-sign", [] { return UseRsaSignature(false); }},
    {"rsa-verify", [] { return UseRsaSignature(true); }},
    {"rsa-encrypt", [] { return UseRsaEncryption(&KeyComponent::RsaEncrypt); }},
    {"rsa-decrypt", [] { return UseRsaEncryption(&KeyComponent::RsaDecrypt); }},
    {"rsa-blob", WriteRsaBlob},
#ifdef _WIN32
    {"rsa-capi-sign", SignWithCryptoApi},
#endif
    {"dsa-key", [] { return holder.SetDsaKey(dsa, ReadKey(kDsaParts)); }},
    {"dsa-generate", [] { return GenerateDsaKey(Small(), dsa).Ok() ? Put(kDsaParts) : kFailed; }},
    {"dsa-sign", [] { return UseDsa(false); }},
    {"dsa-verify", [] { return UseDsa(true); }},
};

}  // namespace

int main() {
#ifdef _WIN32
  CngApi::LoadAll();
#endif
  for (std::string line; std::getline(std::cin, line);) {
    // A fresh stream also drops the end-of-file flag that the last line left, which would make the
    // next read fail.
    request = std::istringstream(line);
    results.str("");
    // An unknown command, or an empty line, makes at() throw, and that ends the program.
    const Status status = kCommands.at(Word())();
    // std::endl flushes, so a caller that waits for this answer before its next request gets it.
    std::cout << status.Code() << results.str() << std::endl;
  }
}
