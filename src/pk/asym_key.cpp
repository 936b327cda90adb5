#include "pk/asym_key.h"

#include "framework/table_lookup.h"

namespace tamble {
namespace {

struct KeySizeRule {
  KeyKind kind;
  int32_t smallest;
  int32_t largest;
  int32_t step;
};

constexpr KeySizeRule kKeySizeRules[] = {
    {KeyKind::kRsa, 384, 4096, 8},
    {KeyKind::kDsa, 512, 4096, 64},
    {KeyKind::kDh, 512, 4096, 64},
    {KeyKind::kEc, 128, 128, 1},
};

}  // namespace

Status CheckKeySize(KeyKind kind, int32_t bits) {
  const KeySizeRule* rule = FindRow(kKeySizeRules, &KeySizeRule::kind, kind);
  if (rule == nullptr) return bits == 0 ? kOk : kBadKeySize;
  return bits >= rule->smallest && bits <= rule->largest && bits % rule->step == 0 ? kOk : kBadKeySize;
}

Status AsymKey::SetKeySize(int32_t bits) {
  TRY(CheckKeySize(keyKind, bits));
  keySize = bits;
  return kOk;
}

}  // namespace tamble
