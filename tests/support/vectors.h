#pragma once

// Readers for published test vectors, on the host and under Wine.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/test.h"

namespace tamble {

/// One case of a vector file. Names match without regard to case; asking for a missing one fails the test.
class TestVector {
 public:
  using Fields = std::map<std::string, std::string>;

  TestVector(std::string label, Fields own, std::shared_ptr<const Fields> inherited)
      : label(std::move(label)), own(std::move(own)), inherited(std::move(inherited)) {}

  /// The case's own field, or else that of its group.
  const std::string& Text(std::string_view name) const;
  /// A field of hex digits; an odd count of them gets a leading zero.
  std::vector<uint8_t> Bytes(std::string_view name) const;
  int64_t Number(std::string_view name) const { return std::stoll(Text(name)); }

  /// Whether the case itself has the field, or a line with only this word, such as FAIL.
  bool Has(std::string_view name) const;

  // Wycheproof only. A case that is neither valid nor invalid is "acceptable".
  bool IsValid() const { return Text("result") == "valid"; }
  bool IsInvalid() const { return Text("result") == "invalid"; }
  bool HasFlag(std::string_view flag) const { return Has("flags." + std::string(flag)); }

  /// The file and the case, for `INFO(vector.Label())`.
  const std::string& Label() const { return label; }

 private:
  std::string label;
  Fields own;
  std::shared_ptr<const Fields> inherited;
};

/// The tests of a file such as "aes_gcm_test.json" in $TAMBLE_VECTORS/wycheproof. The fields of nested objects are
/// named like "publicKey.modulus". Without the variable, a skip is reported and there are no cases.
std::vector<TestVector> ReadWycheproof(const std::string& name);

/// The cases of a file of Debian's python3-cryptography-vectors, such as "hashes/SHA1/SHA1ShortMsg.rsp": each a run of
/// "name = value" lines. A case inherits the latest value of every name that it lacks, also from a line such as
/// "[mod = 2048]"; "section" is the text between the latest brackets.
std::vector<TestVector> ReadNistFile(const std::string& path);

/// The contents of any file of that package.
std::string ReadCryptographyVectorsFile(const std::string& path);

}  // namespace tamble
