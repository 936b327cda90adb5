// Commands that transform, check or make a text.

#include <cstdlib>

#include "framework/code_page.h"
#include "framework/platform/system.h"
#include "plugin/command.h"
#include "plugin/url_encoding.h"

namespace tamble {
namespace {

constexpr size_t kLongestBuiltText = 1000;
constexpr size_t kLengthArgumentSize = 20;

constexpr size_t kLongestLocalPart = 64;
constexpr size_t kLongestDomain = 255;

constexpr int32_t kDefaultRandomLength = 32;
constexpr int32_t kLongestRandomText = 512;

void PushConverted(uint32_t fromCodePage, uint32_t toCodePage) {
  const auto text = PopArgument();
  ByteBuffer converted;
  const bool usable = AssignWideFromMultiByte(converted, text.Text(), fromCodePage).Ok() &&
                      AssignFromWide(converted, converted, toCodePage).Ok() &&
                      converted.Length() < kCommandArgumentSize;
  PushString(usable ? converted.Text() : text.Text());
}

/// Whether the text is non-empty words of letters, digits and `marks`, joined by single dots.
bool IsDottedName(std::string_view text, std::string_view marks) {
  const auto isAllowed = [&](char c) { return IsAsciiLetter(c) || IsDigit(c) || c == '.' || Contains(marks, c); };
  return !text.empty() && !text.starts_with('.') && !text.ends_with('.') && !Contains(text, "..") &&
         std::all_of(text.begin(), text.end(), isAllowed);
}

bool IsValidEmailAddress(std::string_view address) {
  const auto [localPart, domain, hasAt] = SplitAtChar(address, '@');
  return hasAt && localPart.size() <= kLongestLocalPart && IsDottedName(localPart, "-_") &&
         domain.size() <= kLongestDomain && IsDottedName(domain, "-") && Contains(domain, '.');
}

/// Each character takes two draws: one for its class, and one within the class.
Status AppendRandomText(int32_t length, ByteBufferBase& text) {
  static constexpr std::string_view kClasses[] = {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz",
                                                  "0123456789"};
  for (int32_t i = 0; i < length; ++i) {
    unsigned first = 0;
    unsigned second = 0;
    if (rand_s(&first) != 0 || rand_s(&second) != 0) return kFailed;
    const std::string_view characters = kClasses[first % std::size(kClasses)];
    TRY(text.AppendByte(characters[second % characters.size()]));
  }
  return kOk;
}

}  // namespace

TAMBLE_COMMAND(Replace) {
  const auto text = PopArgument();
  const auto search = PopArgument();
  const auto replacement = PopArgument();
  const size_t at = text.Find(search.Text());
  if (at == kNotFound) return PushString(text.Text().substr(0, kLongestBuiltText));
  ByteBuffer result;
  result.AssignAll({text.View().first(at), replacement, text.DataAt(at + search.Length())}).Ignore();
  PushString(result.Text().substr(0, kLongestBuiltText));
}

TAMBLE_COMMAND(Clean) {
  auto text = PopArgument();
  ReplaceByte(text.MutableView(), ' ', '-');
  text.ToUpper();
  if (text.EndsWith("-")) text.DropLast();
  PushString(text);
}

TAMBLE_COMMAND(NormalizeStringPath) {
  auto path = PopArgument();  // Whole: a path cut short would name another folder.
  if (path.EndsWith("\\")) path.DropLast();
  PushString(path);
}

TAMBLE_COMMAND(ParseVSSkuVersion) {
  auto version = PopArgument();
  if (const size_t dot = version.FindByte('.'); dot != kNotFound) version.Truncate(version.FindByte('.', dot + 1));
  PushString(version);
}

TAMBLE_COMMAND(URLEncode) {
  ByteBuffer encoded;
  UrlEncodeText(PopArgument().Text(), SystemCodePage(), encoded).Ignore();
  PushString(encoded.Text().substr(0, kLongestBuiltText));
}

TAMBLE_COMMAND(Utf8ToANSI) { PushConverted(kUtf8CodePage, kAnsiCodePage); }
TAMBLE_COMMAND(ANSIToUtf8) { PushConverted(kAnsiCodePage, kUtf8CodePage); }

TAMBLE_COMMAND(ValidateEmailAddress) { PushString(IsValidEmailAddress(PopArgument().Text()) ? "1" : "0"); }

TAMBLE_COMMAND(GetRandomText) {
  const int32_t asked = PopArgument<kLengthArgumentSize>().ToInt();
  ByteBuffer text;
  const Status status = AppendRandomText(asked < 1 ? kDefaultRandomLength : std::min(asked, kLongestRandomText), text);
  PushString(status.Ok() ? text.Text() : "");
}

}  // namespace tamble
