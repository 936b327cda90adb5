#include "auth/kerberos/credential_cache.h"

#include "auth/kerberos/kerberos_status.h"
#include "framework/byte_reader.h"
#include "framework/code_page.h"
#include "framework/file_handle.h"
#include "framework/path.h"

namespace tamble {
namespace {

constexpr int32_t kCacheVersion = 0x0504;
constexpr std::string_view kDirectoryPrefix = "DIR:";
/// The file of a folder that names its default cache.
constexpr std::string_view kPrimary = "primary";

constexpr const char* kBadFileName = "Invalid credentials cache file name";
constexpr const char* kBadCache = "Invalid Credentials Cache";

bool IsValidPrincipalText(ByteView text) {
  constexpr uint8_t kFirstRefusedByte = 0x8D;
  const bool endsInSeparator = AsText(text).ends_with('@') && !AsText(text).ends_with("\\@");
  return !text.empty() && !endsInSeparator && *std::max_element(text.begin(), text.end()) < kFirstRefusedByte;
}

/// The name stays empty when the realm is not valid.
Status ReadCachePrincipal(ByteReader& in, ByteBuffer& name, Component& errors) {
  uint32_t components = 0;
  ByteView realm;
  TRY(in.Skip(sizeof(uint32_t)));  // The name type.
  TRY(in.ReadUInt32(components));
  if (static_cast<int32_t>(components) < 0) return errors.SetError(kKerberosInvalid, "No realm or principal");
  TRY(in.ReadVector32(realm));
  for (uint32_t i = 0; i < components; ++i) {
    ByteView component;
    TRY(in.ReadVector32(component));
    TRY(name.AppendAll({i == 0 ? "" : "/", component}));
  }
  if (!IsValidPrincipalText(realm)) return name.Assign({});
  if (components == 0) return errors.SetError(kKerberosInvalid, "No principal name components");
  return name.AppendAll({'@', realm});
}

/// Passes a count, and that many entries of a type, a length that `check` accepts, and data.
template <class Check>
Status SkipEntries(ByteReader& in, Check check) {
  uint32_t count = 0;
  TRY(in.ReadUInt32(count));
  for (uint32_t length = 0; count > 0; --count) {
    TRY(in.Skip(sizeof(uint16_t)));
    TRY(in.ReadUInt32(length));
    TRY(check(length));
    TRY(in.Skip(length));
  }
  return kOk;
}

/// Passes what lies between the key and the ticket. It is the KDC that judges the times and the flags.
Status SkipTicketProperties(ByteReader& in, Component& errors) {
  constexpr size_t kTimes = 4;
  constexpr uint32_t kIPv4Length = 4;
  constexpr uint32_t kIPv6Length = 16;
  TRY(in.Skip(kTimes * sizeof(uint32_t)));
  if (in.Skip(1).Failed()) return errors.SetError(kKerberosInvalid, kBadCache);  // Whether it is user to user.
  TRY(in.Skip(sizeof(uint32_t)));
  TRY(SkipEntries(in, [&](uint32_t length) {
    const bool isAddress = length == kIPv4Length || length == kIPv6Length;
    return isAddress ? kOk : errors.SetError(kKerberosInvalid, "Invalid address length");
  }));
  return SkipEntries(in, [&](uint32_t length) {
    return length <= in.Remaining() ? kOk : errors.SetError(kKerberosInvalid, "Invalid authorization data length");
  });
}

Status ReadCredential(ByteReader& in, CachedCredential& credential, Component& errors) {
  ByteView key;
  ByteView ticket;
  ByteView secondTicket;
  TRY(ReadCachePrincipal(in, credential.client, errors));
  TRY(ReadCachePrincipal(in, credential.server, errors));
  TRY(in.ReadUInt16(credential.keyType));
  TRY(in.ReadVector32(key));
  TRY(SkipTicketProperties(in, errors));
  TRY(in.ReadVector32(ticket));
  TRY(in.ReadVector32(secondTicket));
  TRY(credential.key.Assign(key));
  return credential.ticket.Assign(ticket);
}

/// A cache also keeps its own settings in entries that have no key.
bool IsUsable(const CachedCredential& credential) {
  return !credential.client.IsEmpty() && !credential.server.IsEmpty() && credential.keyType != EncType{0} &&
         !credential.key.IsEmpty() && !credential.ticket.IsEmpty();
}

}  // namespace

Status CredentialCache::Load(std::string_view name) {
  return name.starts_with(kDirectoryPrefix) ? LoadDirectory(name.substr(kDirectoryPrefix.size())) : LoadFile(name);
}

Status CredentialCache::LoadDirectory(std::string_view directory) {
  log.LogInfo({"load credential file from DIR cache: ", directory}, KerberosLog::kVerboseLevel);
  ByteBuffer prefix;
  TRY(prefix.AssignAll({directory, PathEndsWithSlash(directory) ? "" : "/"}));
  return user.empty() ? LoadPrimary(prefix.Text()) : LoadUsersFile(prefix.Text());
}

// The slips in the texts of the next functions are deliberate: callers compare them.
Status CredentialCache::LoadPrimary(std::string_view directory) {
  ByteBuffer path;
  ByteBuffer name;
  TRY(path.AssignAll({directory, kPrimary}));
  if (!FileExists(path.Text())) {
    return errors.SetError(kKerberosInvalid, "No primary file is founded in the specified credential cache directory");
  }
  TRY(ReadFileToBuffer(path.Text(), name));
  name.TrimCharSet("\r\n");
  if (name.Text().find_first_of("/\\:") != kNotFound) return errors.SetError(kKerberosInvalid, kBadFileName);
  log.LogInfo({"The primary credential cache name is:: ", name}, KerberosLog::kVerboseLevel);
  TRY(path.AssignAll({directory, name}));
  return LoadFile(path.Text());
}

Status CredentialCache::LoadUsersFile(std::string_view directory) {
  PackedStringList names;
  TRY(ListDirectory(directory, names, IsWideUtf8Path(directory) ? kUtf8CodePage : kAnsiCodePage));
  Component unreported;  // A file that is no cache is simply not the user's.
  CredentialCache candidate(user, realm, log, unreported);
  for (const std::string_view name : names) {
    ByteBuffer path;
    TRY(path.AssignAll({directory, name}));
    if (EqualsIgnoreCase(name, kPrimary) || candidate.ParseFile(path.Text()).Failed()) continue;
    const CachedCredential* best = candidate.FindCachedCredential();
    if (best != nullptr && IsUsers(*best)) return LoadFile(path.Text());
  }
  return kOk;
}

Status CredentialCache::LoadFile(std::string_view path) {
  log.LogInfo({"load credential cache file: ", path}, KerberosLog::kVerboseLevel);
  TRY(ParseFile(path));
  if (!credentials.IsEmpty()) return kOk;
  return errors.SetError(kKerberosInvalid, "No valid credential entries fount in the kerberos cache file");
}

Status CredentialCache::ParseFile(std::string_view path) {
  SecureByteBuffer file;
  return ReadFileToBuffer(path, file).Ok() ? Parse(file) : errors.SetError(kKerberosInvalid, kBadFileName);
}

Status CredentialCache::Parse(ByteView file) {
  credentials.Clear();
  ByteReader in(file);
  uint16_t version = 0;
  const bool hasVersion = in.ReadUInt16(version).Ok();
  if (!hasVersion || version != kCacheVersion) {
    // A file too short to hold a version shows -1.
    const int32_t shown = hasVersion ? version : -1;
    return errors.SetError(kKerberosInvalid, {"Unsupported Credential Cache version: ", shown});
  }
  ByteView header;
  ByteBuffer defaultPrincipal;
  if (in.ReadVector16(header).Failed()) return errors.SetError(kKerberosInvalid, kBadCache);
  TRY(ReadCachePrincipal(in, defaultPrincipal, errors));
  while (!in.AtEnd()) {
    CachedCredential credential;
    TRY(ReadCredential(in, credential, errors));
    if (IsUsable(credential)) TRY(credentials.Append(std::move(credential)));
  }
  return kOk;
}

const CachedCredential* CredentialCache::FindCachedCredential() const {
  const auto rank = [&](const CachedCredential& credential) {
    return std::pair(IsUsers(credential), credential.server.StartsWith("krbtgt/"));
  };
  const auto* best = std::max_element(credentials.begin(), credentials.end(),
                                      [&](const auto& a, const auto& b) { return rank(a) < rank(b); });
  return credentials.IsEmpty() ? nullptr : best;
}

bool CredentialCache::IsUsers(const CachedCredential& credential) const {
  const SplitText client = SplitAtChar(credential.client.Text(), '@');
  return client.before == user && client.after == realm;
}

}  // namespace tamble
