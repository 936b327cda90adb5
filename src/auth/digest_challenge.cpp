#include "auth/digest_challenge.h"

namespace tamble {
namespace {

constexpr std::string_view kBlanks = " \t";

/// Takes the text before the first character of `stops`, which stays, and gives it without blanks around it.
std::string_view TakeUntil(std::string_view& text, std::string_view stops) {
  const std::string_view taken = text.substr(0, text.find_first_of(stops));
  text.remove_prefix(taken.size());
  return Trimmed(taken, kBlanks);
}

bool TakeChar(std::string_view& text, char c) {
  if (!text.starts_with(c)) return false;
  text.remove_prefix(1);
  return true;
}

/// A token or a quoted string (RFC 9110, 5.6.4), whose closing quote may be missing.
Status TakeValue(std::string_view& text, ByteBufferBase& value) {
  text = TrimmedFront(text, kBlanks);
  if (!TakeChar(text, '"')) return value.AssignString(TakeUntil(text, ","));
  while (!text.empty() && !TakeChar(text, '"')) {
    if (text.size() > 1) TakeChar(text, '\\');
    TRY(value.AppendByte(text.front()));
    text.remove_prefix(1);
  }
  return kOk;
}

Status Store(DigestChallenge& challenge, std::string_view name, ByteView value) {
  const std::pair<std::string_view, ByteBufferBase*> fields[] = {{"realm", &challenge.realm},
                                                                 {"nonce", &challenge.nonce},
                                                                 {"opaque", &challenge.opaque},
                                                                 {"algorithm", &challenge.algorithm},
                                                                 {"qop", &challenge.qop}};
  for (const auto& [known, field] : fields) {
    if (EqualsIgnoreCase(name, known)) return field->Assign(value);
  }
  return kOk;
}

// The order is deliberate: "auth" wins over "auth-int" only at the head of the list.
std::string_view ChooseQop(std::string_view offered) {
  if (offered.starts_with("auth,")) return "auth";
  if (Contains(offered, "auth-int")) return "auth-int";
  return Contains(offered, "auth") ? "auth" : offered;
}

}  // namespace

Status DigestChallenge::Read(std::string_view& text) {
  bool inOtherScheme = false;
  while (!(text = TrimmedFront(text, " \t,")).empty()) {
    const std::string_view name = TakeUntil(text, " \t=,");
    text = TrimmedFront(text, kBlanks);
    if (TakeChar(text, '=')) {
      ByteBuffer value;
      TRY(TakeValue(text, value));
      if (!inOtherScheme) TRY(Store(*this, name, value));
    } else if (EqualsIgnoreCase(name, "Digest")) {
      break;
    } else if (!text.starts_with(',')) {
      inOtherScheme = true;
    }
  }
  return qop.AssignString(ChooseQop(qop.Text()));
}

}  // namespace tamble
