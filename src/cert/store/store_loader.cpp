/*
 * Finds out what format an input has and fills the store from it. PEM input goes block by block to
 * the reader for each label; other input is offered to binary, text and SSH readers until one adds
 * an entry. Candidates run through Try, which checks new keys, records the format and remembers
 * the first failure, so that one reader's failure leaves the next its chance. A reader can end the
 * load through its input. When PEM blocks gave both a certificate and a private key, the two are
 * finally joined or paired.
 */
#include "cert/der/oids.h"
#include "cert/keys/password_encryption.h"
#include "cert/keys/pem.h"
#include "cert/store/pfx_writer.h"
#include "cert/store/store_readers.h"
#include "crypto/crypto_status.h"
#include "framework/base64.h"
#include "framework/file_handle.h"

namespace tamble {
namespace {

// Longer input is taken for contents without asking the file system.
constexpr size_t kLongestFileName = 1023;
constexpr std::string_view kUnsupportedAlgorithmText =
    "The certificate store could not be opened (Unsupported Algorithm).";

/// One run of format detection. Its steps fail only when the load is to end; lesser failures are remembered.
class StoreLoader {
 public:
  StoreLoader(CertStore& store, const StoreLoadOptions& options) : store(store), options(options) {}

  /// `contents` receives the file that the input names, or else the input.
  Status Load(ByteView input, ByteBufferBase& contents) {
    TRY(ReadInput(input, contents));
    // Comes after reading, so an input that cannot be read leaves the old entries in place.
    store.ClearEntries();
    // A view, so `contents` must stay unchanged until the load is over.
    text = contents.Text();
    PemBlockList blocks;
    ByteBuffer notPem;
    const Status status = PemDecode(text, blocks, notPem);
    // This one status sends the input on to the other formats; another failure ends the load.
    if (status == kFailed) return LoadUnarmoured();
    TRY(status);
    return LoadPem(blocks);
  }

 private:
  Status ReadInput(ByteView input, ByteBufferBase& contents) {
    const bool isFile = options.fileAllowed && input.size() <= kLongestFileName && FileExists(AsText(input));
    // SetFormat later tells a file from data by whether this name is empty.
    TRY(store.fileName.Assign(isFile ? input : ByteView()));
    if (!isFile) return contents.Assign(input);
    Log({"Input data is a file: ", store.fileName});
    return ReadFileToBuffer(store.fileName.Text(), contents);
  }

  Status LoadUnarmoured() {
    SecureByteBuffer binary;
    // A copy, because Base64 is decoded in place while the text readers still need the original
    // characters.
    TRY(binary.AssignString(text));
    if (IsBase64Text(text)) TRY(Base64DecodeInPlace(binary));
    TRY(TryUntilLoaded(BinaryStoreReaders(), binary));
    TRY(TryUntilLoaded(TextStoreReaders(), AsBytes(text)));
    if (store.entries.IsEmpty()) TRY(TrySshLines());
    if (!store.entries.IsEmpty()) return kOk;

    // Reached only when nothing was loaded. Failures other than these two get the general text,
    // since most readers fail merely because the input is not theirs.
    if (firstFailure == kRefusedInFipsMode) return Fail(firstFailure, kStoreFipsText);
    if (firstFailure == kUnknownAlgorithm) return Fail(firstFailure, kUnsupportedAlgorithmText);
    return Fail(kStoreNotOpened, "The certificate store could not be opened (0x2).");
  }

  Status TryUntilLoaded(std::span<const StoreReader> readers, ByteView bytes) {
    for (const StoreReader& reader : readers) {
      if (store.entries.IsEmpty()) TRY(Try(reader, bytes));
    }
    return kOk;
  }

  Status TrySshLines() {
    if (!text.starts_with("ssh-")) return Try(SshPublicKeyLineReader(), AsBytes(text));
    // One key per line. A line that fails is remembered and the following ones are still read.
    for (std::string_view rest = text; !rest.empty();) TRY(Try(SshPublicKeyLineReader(), AsBytes(ReadTextLine(rest))));
    return kOk;
  }

  Status LoadPem(PemBlockList& blocks) {
    Log({"Parsed PEM input data successfully."});
    // Unlike other input, PEM goes on after a success, as each block may add an entry.
    for (PemBlock& block : blocks) TRY(LoadBlock(block));
    if (firstCertificate != nullptr && firstPrivateKey != nullptr) {
      // A key that is not the certificate's would sign what the certificate's key cannot have signed, so it stays
      // apart and the certificate is left without a private key.
      bool belong = false;
      TRY(firstPrivateKey->HasPublicHalf(*firstCertificateKey, belong));
      // JoinAsPfx replaces all entries, so it needs the pair to be the whole input. A certificate,
      // its issuer and a key make three blocks and go to Pair, which keeps the issuer.
      TRY(blocks.Count() == 2 && belong ? JoinAsPfx() : Pair());
    }
    if (!store.entries.IsEmpty()) return kOk;
    return options.errorText != nullptr ? ExplainPemFailure(firstFailure) : firstFailure;
  }

  Status LoadBlock(PemBlock& block) {
    PackedStringList headers;
    TRY(ParsePemHeaders(block.headers.Text(), headers));
    Log({"PEM tag: ", block.label});

    const StoreReader* reader = FindPemStoreReader(block.label.Text());
    // A block with an unknown label is decrypted too, although it is then ignored. With
    // certificatesOnly no block is.
    if (!options.certificatesOnly && (reader == nullptr || !reader->ignoresDekInfo)) {
      const Status status = DecryptPemBody(FindPemHeader(headers, "DEK-Info"), options.password, block.body);
      // These two end the load with an explanation; another failure, such as a wrong password,
      // costs only this block.
      if (status == kUnknownAlgorithm || status == kRefusedInFipsMode) return ExplainPemFailure(status);
      if (status.Failed()) {
        Log({"Failed to decrypt PEM data."});
        return Remember(status);
      }
    }
    if (reader != nullptr) return Try(*reader, block.body);
    Log({"Unknown PEM tag (", block.label, ") was ignored."});
    return kOk;
  }

  /// A PKCS #12 file is what Windows can import a key of any type from.
  Status JoinAsPfx() {
    SecureByteBuffer pfx;
    // Must precede ClearEntries, which destroys the certificate and the key that the pointers lead
    // to.
    TRY(WritePfx(*firstCertificate, options.password, *firstPrivateKey, oid::kAes256Cbc, oid::kAes256Cbc, pfx));
    store.ClearEntries();
    StoreInput input{store, pfx, options.password};
    TRY(ReadPfxIntoStore(input));
    SetFormat(kPemFormat);
    return kOk;
  }

  Status Pair() {
    bool paired = false;
    TRY(store.PairKeysWithCertificates(paired));
    // Without a pair, the format stays that of the last block read.
    if (paired) SetFormat(kPemFormat);
    return kOk;
  }

  Status Try(const StoreReader& reader, ByteView bytes) {
    const bool isCertificate = reader.content == StoreContent::kCertificate;
    // Skipping a reader counts as neither success nor failure.
    if (options.certificatesOnly && !isCertificate && reader.content != StoreContent::kCertificates) return kOk;

    StoreInput input{store, bytes, options.password, text, false, {}, &kdfBudget};
    const size_t firstNew = store.entries.Count();
    Status status = reader.read(input);
    if (status.Ok()) status = CheckNewKeys(firstNew, input);
    Log({status.Ok() ? "Successfully parsed " : "Failed to parse ", reader.description, '.'});
    if (status.Failed()) return input.endsLoad ? Fail(status, input.errorText) : Remember(status);

    SetFormat(reader.format);
    // Used only for certificates and private keys, whose readers add an entry when they succeed.
    const CertStoreEntry* added = store.entries.Last();
    if (isCertificate && firstCertificate == nullptr) {
      firstCertificate = added->Certificate();
      firstCertificateKey = added->Key();
    }
    if (reader.content == StoreContent::kPrivateKey && firstPrivateKey == nullptr) firstPrivateKey = added->Key();
    return kOk;
  }

  /// Every reader passes here, so that a key whose parts disagree is refused in every format.
  Status CheckNewKeys(size_t firstNew, StoreInput& input) {
    for (size_t i = firstNew; i < store.entries.Count(); ++i) {
      for (const KeyStore& key : store.entries[i].keys) {
        const Status status = RefuseDamagedKey(input, key);
        if (status.Ok()) continue;
        // Drops everything this reader added, sound keys included, but keeps the entries of
        // earlier blocks. `key` refers into a dropped entry, so the function returns at once.
        store.entries.Truncate(firstNew);
        return status;
      }
    }
    return kOk;
  }

  // Only the first failure is kept for the final message. Running out of memory is the one that
  // ends the load.
  Status Remember(Status failure) {
    if (firstFailure.Ok()) firstFailure = failure;
    return failure == kOutOfMemory ? failure : kOk;
  }

  Status ExplainPemFailure(Status status) const {
    if (status == kRefusedInFipsMode) return Fail(status, kStoreFipsText);
    return status == kUnknownAlgorithm ? Fail(kStoreNotOpened, kUnsupportedAlgorithmText) : status;
  }

  Status Fail(Status status, std::string_view why) const {
    // A text that cannot be stored must not replace the status that it explains.
    if (options.errorText != nullptr && !why.empty()) options.errorText->AssignString(why).Ignore();
    return status;
  }

  void SetFormat(StoreFormat format) { store.storeType = store.fileName.IsEmpty() ? format.data : format.file; }

  void Log(TextPieces line) const {
    if (options.log != nullptr && options.log->AppendAll(line).Ok()) options.log->AppendString("\r\n").Ignore();
  }

  CertStore& store;
  const StoreLoadOptions& options;
  std::string_view text;
  Status firstFailure;
  // These pointers lead into the store's entries and are void once those are cleared.
  const X509Certificate* firstCertificate = nullptr;
  /// The public key of `firstCertificate`.
  const KeyStore* firstCertificateKey = nullptr;
  const KeyStore* firstPrivateKey = nullptr;
  // Shared by the readers that Try runs, so the costs of several encrypted blocks add up over one
  // load.
  KdfBudget kdfBudget;
};

}  // namespace

Status CertStore::LoadAutoDetect(ByteView input, const StoreLoadOptions& options) {
  // Released when the load ends, whereas Load keeps the input in `data` and the password as well.
  SecureByteBuffer contents;
  return StoreLoader(*this, options).Load(input, contents);
}

Status CertStore::Load(ByteView input, const StoreLoadOptions& options) {
  TRY(password.AssignString(options.password));
  return StoreLoader(*this, options).Load(input, data);
}

}  // namespace tamble
