#pragma once

// The formats that CertStore::LoadAutoDetect tries. A new format is a function and a row in store_readers.cpp.

#include "cert/store/cert_store.h"
#include "crypto/kdf/kdf_costs.h"

namespace tamble {

/// What a reader works with.
struct StoreInput {
  CertStore& store;
  /// The DER, the body of a PEM block, or the text.
  ByteView bytes;
  std::string_view password;
  /// The input as it came, for a format that spans more than its PEM block.
  std::string_view wholeText;
  /// Set by a reader that knows the format for its own: its failure then ends the load, with `errorText` if it has one.
  bool endsLoad = false;
  std::string_view errorText;
  /// What the key derivations of the whole load may still cost.
  KdfBudget* kdfBudget = nullptr;
};

/// kOk, or what KeyStore::CheckPrivateParts finds, which ends the load with a text that says that the key is damaged.
Status RefuseDamagedKey(StoreInput& input, const KeyStore& key);

struct StoreFormat {
  StoreType data;
  StoreType file;
};

/// What a reader adds to the store.
enum class StoreContent { kOther, kCertificate, kCertificates, kPrivateKey };

struct StoreReader {
  /// Only for PEM blocks.
  std::string_view label;
  /// Follows "Successfully parsed " or "Failed to parse " in the log.
  std::string_view description;
  StoreFormat format;
  /// Adds its entries only when it succeeds.
  Status (*read)(StoreInput& input);
  StoreContent content = StoreContent::kOther;
  /// A "DEK-Info" header does not concern the block.
  bool ignoresDekInfo = false;
};

inline constexpr StoreFormat kPemFormat{StoreType::kPemData, StoreType::kPemFile};

/// Both in the order of trying. The first see the input after any Base64 is decoded, the second as it came.
std::span<const StoreReader> BinaryStoreReaders();
std::span<const StoreReader> TextStoreReaders();
/// Tried last, on each line of a text that starts with "ssh-", or on the whole of any other.
const StoreReader& SshPublicKeyLineReader();
/// Null for an unknown label.
const StoreReader* FindPemStoreReader(std::string_view label);

Status ReadPfxIntoStore(StoreInput& input);

inline constexpr std::string_view kStoreFipsText =
    "The certificate store could not be opened (Unsupported certificate in FIPS mode).";
/// For a key file whose derivation asks more than its ceiling or the load's budget (kKdfCostTooHigh).
inline constexpr std::string_view kKdfCostTooHighText =
    "The certificate store could not be opened (The key derivation cost is too high).";

}  // namespace tamble
