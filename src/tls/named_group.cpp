/*
 * Answers all questions about key exchange groups from one table, searched by code for the
 * handshake and by name for the settings.
 */
#include "tls/named_group.h"

#include "framework/table_lookup.h"
#include "tls/name_list.h"

namespace tamble {
namespace {

// The curves leave out both sizes, and the resulting `primeBits` of 0 is what IsElliptic tests.
constexpr NamedGroup kGroups[] = {
    {kGroupSecp256r1, "ecdhe_secp256r1", true},
    {kGroupSecp384r1, "ecdhe_secp384r1", true},
    {kGroupSecp521r1, "ecdhe_secp521r1", true},
    {kGroupX25519, "ecdhe_x25519", false},
    {kGroupX448, "ecdhe_x448", false},
    {kGroupFfdhe2048, "ffdhe_2048", true, 2048, 225},
    {kGroupFfdhe2048 + 1, "ffdhe_3072", true, 3072, 275},
    {kGroupFfdhe2048 + 2, "ffdhe_4096", true, 4096, 325},
    {kGroupFfdhe2048 + 3, "ffdhe_6144", false, 6144, 375},
    {kGroupFfdhe8192, "ffdhe_8192", false, 8192, 400},
};

/// It has a name in traces, and no more than that.
constexpr uint16_t kGroupSecp224r1 = 21;

}  // namespace

const NamedGroup* FindNamedGroup(uint16_t code) { return FindRow(kGroups, &NamedGroup::code, code); }

Status GroupCodes(std::string_view names, CodeList& codes) {
  codes.Clear();
  for (const std::string_view name : NameList(names, ',')) {
    const NamedGroup* group = FindRow(kGroups, &NamedGroup::name, name);
    if (group == nullptr) return kFailed;
    // The codes keep the order of the names. In FIPS mode "ecdhe_x25519" is skipped without an
    // error, so the list can end up empty with kOk.
    if (group->fipsApproved || !ProcessSettings::UseFIPSCompliantAPI) TRY(codes.Append(group->code));
  }
  return kOk;
}

Status GroupText(uint16_t code, ByteBuffer& out) {
  if (const NamedGroup* group = FindNamedGroup(code)) return out.AppendString(group->name);
  // Staying out of the table keeps this group from being found by FindNamedGroup or accepted by
  // GroupCodes.
  if (code == kGroupSecp224r1) return out.AppendString("ecdhe_secp224r1");
  return out.AppendAll({"Unknown group name for id: ", code});
}

}  // namespace tamble
