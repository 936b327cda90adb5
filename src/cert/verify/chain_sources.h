#pragma once

#include "framework/packed_string_list.h"

namespace tamble {

/// Where Certificate::GetChain looks for issuers, besides the certificate's own store and Windows.
struct ChainSources {
  /// The DER of what a peer sent. They are not trusted, and one that cannot be decoded is passed over.
  const PackedStringList* extra = nullptr;
  /// Trusted certificates: data or file names, with ';' between them. Each must load.
  std::string_view trusted;
  /// More of the same, of which those that do not load are passed over.
  std::string_view filePaths;
  /// SHA-256 thumbprints with ',' between them. Deliberately, only the last of `extra` is compared, and then dropped.
  std::string_view excluded;
};

}  // namespace tamble
