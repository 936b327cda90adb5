#include "auth/kerberos/keytab.h"

#include <tuple>

#include "framework/byte_reader.h"
#include "framework/file_handle.h"

namespace tamble {
namespace {

constexpr int32_t kFirstVersion = 1;

Status ReadPrincipal(ByteReader& in, int32_t version, KeytabEntry& entry) {
  int32_t components = 0;
  ByteView text;
  TRY(in.ReadUInt16(components));
  if (version == kFirstVersion) --components;  // It counts the realm.
  TRY(in.ReadVector16(text));
  TRY(entry.realm.Assign(text));
  for (int32_t i = 0; i < components; ++i) {
    TRY(in.ReadVector16(text));
    TRY(entry.principal.AppendAll({i == 0 ? "" : "/", text}));
  }
  return version == kFirstVersion ? kOk : in.Skip(sizeof(uint32_t));  // The name type.
}

Status ReadEntry(ByteReader in, int32_t version, KeytabEntry& entry) {
  ByteView key;
  TRY(ReadPrincipal(in, version, entry));
  TRY(in.Skip(sizeof(uint32_t)));  // When it was written.
  TRY(in.ReadUInt8(entry.keyVersion));
  TRY(in.ReadUInt16(entry.keyType));
  TRY(in.ReadVector16(key));
  // A key version of 32 bits may follow, and counts unless it is 0.
  if (uint32_t longVersion = 0; in.ReadUInt32(longVersion).Ok() && longVersion > 0) entry.keyVersion = longVersion;
  return entry.key.Assign(key);
}

}  // namespace

Status Keytab::SetFile(std::string_view name) {
  version = -1;
  entries.Clear();
  TRY(fileName.AssignString(name));
  if (!HasFile()) return kOk;
  SecureByteBuffer file;
  TRY(ReadFileToBuffer(fileName.Text(), file));
  return Parse(file);
}

Status Keytab::Parse(ByteView file) {
  ByteReader in(file);
  // The format, 5, is taken on trust. A file too short to hold a version has none, -1, and no entry.
  uint8_t found = 0;
  version = in.Skip(1).Ok() && in.ReadUInt8(found).Ok() ? found : -1;
  while (!in.AtEnd()) {
    uint32_t size = 0;
    TRY(in.ReadUInt32(size));
    if (size == 0) break;
    if (static_cast<int32_t>(size) < 0) {  // The hole that a deleted entry left.
      TRY(in.Skip(0 - size));
      continue;
    }
    ByteView bytes;
    KeytabEntry entry;
    TRY(in.ReadView(size, bytes));
    TRY(ReadEntry(ByteReader(bytes), version, entry));
    TRY(entries.Append(std::move(entry)));
  }
  return kOk;
}

const KeytabEntry* Keytab::SelectKey(EncType type, std::string_view realm, std::string_view principal,
                                     int32_t keyVersion) const {
  const auto rank = [&](const KeytabEntry& entry) {
    const bool isPrincipal = entry.principal.Equals(principal);
    const bool isVersion = keyVersion > 0 && entry.keyVersion == static_cast<uint32_t>(keyVersion);
    const uint32_t newness = keyVersion <= 0 && isPrincipal ? entry.keyVersion : 0;
    return std::tuple(entry.realm.EqualsIgnoreCase(realm), isPrincipal, isVersion, newness);
  };
  const KeytabEntry* best = nullptr;
  for (const KeytabEntry& entry : entries) {
    if (entry.keyType == type && (best == nullptr || rank(entry) > rank(*best))) best = &entry;
  }
  return best;
}

}  // namespace tamble
