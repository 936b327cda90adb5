#include "auth/kerberos/kerberos_settings.h"

#include "auth/kerberos/kerberos_status.h"
#include "framework/tokenizer.h"

namespace tamble {

Status KerberosSettings::SetUser(std::string_view text) {
  SplitText name = SplitAtChar(text, '@');
  if (const SplitText qualified = SplitAtChar(text, '/'); !name.found && qualified.found) {
    name = {qualified.after, qualified.before};
  }
  TRY(user.AssignString(name.before));
  return realm.AssignString(name.after);
}

Status KerberosSettings::SetEncryptionTypes(std::string_view names, Component& errors) {
  static constexpr EncType kDefaults[] = {EncType::kDesCbcMd5, EncType::kRc4Hmac, EncType::kAes128Sha1};
  encTypes.Clear();
  if (names == "*") return encTypes.AppendAll(kDefaults);
  for (Tokenizer list(names, ","); const auto name = list.Next();) {
    const EncType type = EncTypeFromName(*name);
    if (type == EncType::kNone) return errors.SetError(kUnsupportedEncType, {"Invalid encryption type: ", *name});
    TRY(encTypes.Append(type));
  }
  return kOk;
}

ByteBuffer KerberosSettings::EncTypesText() const {
  ByteBuffer text;
  for (const EncType type : encTypes) text.AppendAll({text.IsEmpty() ? "" : ",", EncTypeName(type)}).Ignore();
  return text;
}

}  // namespace tamble
