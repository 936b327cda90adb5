#pragma once

#include "auth/kerberos/enc_type.h"
#include "framework/byte_buffer.h"
#include "framework/vector.h"

namespace tamble {

struct KeytabEntry {
  ByteBuffer realm;
  /// The components, joined by '/'.
  ByteBuffer principal;
  uint32_t keyVersion = 0;
  EncType keyType = EncType::kNone;
  SecureByteBuffer key;
};

/// A file of long-term keys, of format version 1 or 2.
class Keytab {
 public:
  /// Forgets the entries, and loads the file unless its name is empty. Entries before a failure stay.
  Status SetFile(std::string_view name);
  /// Appends the entries of a file's contents.
  Status Parse(ByteView file);

  /// Null unless there is a key of that type. Among several it prefers, in this order, the realm (in any case), the
  /// principal, and the key version or, when that is below 1, the principal's newest; then the first in the file.
  const KeytabEntry* SelectKey(EncType type, std::string_view realm, std::string_view principal,
                               int32_t keyVersion = 0) const;

  std::string_view GetFile() const { return fileName.Text(); }
  bool HasFile() const { return !fileName.IsEmpty(); }
  /// The second byte of the file; -1 without one.
  int32_t Version() const { return version; }
  size_t EntryCount() const { return entries.Count(); }

 private:
  ByteBuffer fileName;
  int32_t version = -1;
  Vector<KeytabEntry> entries;
};

}  // namespace tamble
