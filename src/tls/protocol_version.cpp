/*
 * Translates between the settings' protocol mask, the version codes on the wire and their names,
 * with one table behind all of it. A code without a row counts as disabled and gets a text that
 * says it is unknown.
 */
#include "tls/protocol_version.h"

#include "framework/table_lookup.h"

namespace tamble {
namespace {

struct Version {
  uint16_t code;
  uint32_t bits;
  std::string_view name;
  std::string_view negotiatedName;
};

// The rows run from newest to oldest, and EnabledVersions passes that order on. SSL 2.0 has no
// row, so its bits have no effect.
constexpr Version kVersions[] = {
    {kTls13, kTls13Bits, "TLS1.3", "TLS1.3"}, {kTls12, kTls12Bits, "TLS1.2", "TLS1.2"},
    {kTls11, kTls11Bits, "TLS1.1", "TLS1.1"}, {kTls10, kTls10Bits, "TLS1.0", "TLS1"},
    {kSsl30, kSsl30Bits, "SSL3.0", "SSL3"},
};

const Version* FindVersion(uint16_t code) { return FindRow(kVersions, &Version::code, code); }

}  // namespace

bool IsVersionEnabled(uint32_t protocolMask, uint16_t version) {
  const Version* found = FindVersion(version);
  // With the mask 0x0800, TLS 1.2 has one of its bits 0x0C00 and stays off.
  return found != nullptr && (protocolMask & found->bits) == found->bits;
}

bool IsVersionAccepted(uint32_t protocolMask, uint16_t version) {
  // The mask 0x3000 accepts 0x0303 although TLS 1.2 itself is off, so this answer alone does not
  // settle the version.
  return IsVersionEnabled(protocolMask, version) || (version == kTls12 && IsVersionEnabled(protocolMask, kTls13));
}

uint16_t HighestLegacyVersion(uint32_t protocolMask) {
  for (const uint16_t version : {kTls12, kTls11, kTls10}) {
    // Asking for accepted rather than enabled versions makes a mask with TLS 1.3 alone return
    // kTls12 and not 0.
    if (IsVersionAccepted(protocolMask, version)) return version;
  }
  return 0;
}

Status EnabledVersions(uint32_t protocolMask, CodeList& versions) {
  versions.Clear();
  for (const Version& version : kVersions) {
    if (IsVersionEnabled(protocolMask, version.code)) TRY(versions.Append(version.code));
  }
  return kOk;
}

Status AppendVersionName(uint16_t version, ByteBuffer& out) {
  const Version* found = FindVersion(version);
  return found != nullptr ? out.AppendString(found->name) : out.AppendAll({"Unknown (", version, ')'});
}

std::string_view NegotiatedVersionName(uint16_t version) {
  const Version* found = FindVersion(version);
  // The view points to a string constant and stays valid after the call.
  return found != nullptr ? found->negotiatedName : "Unknown SSL/TLS version";
}

Status EnabledVersionsText(uint32_t protocolMask, ByteBuffer& out) {
  TRY(out.AssignString("Enabling TLS versions: "));
  for (const Version& version : kVersions) {
    if (!IsVersionEnabled(protocolMask, version.code)) continue;
    // SSL 3.0 is the last row and gets no blank after it; the mask 0x0C30 lists "TLS1.2 SSL3.0".
    TRY(out.AppendAll({version.name, version.code == kSsl30 ? "" : " "}));
  }
  return kOk;
}

Status SelectedVersionText(uint16_t version, ByteBuffer& out) {
  TRY(out.AssignString("Selected TLS Version: "));
  return AppendVersionName(version, out);
}

}  // namespace tamble
