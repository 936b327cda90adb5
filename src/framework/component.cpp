#include "framework/component.h"

#include "framework/date_format.h"
#include "framework/file_handle.h"
#include "framework/hex.h"
#include "framework/platform/system.h"
#include "framework/setting.h"

namespace tamble {

Status Component::RunConfig(std::string_view text, std::string_view& result) {
  ConfigRequest request;
  const Status parsed = request.Parse(text);  // First, because `text` may be the previous result.
  result = "";
  TRY(parsed);
  SecureByteBuffer answer;
  TRY(Config(request, answer));
  if (request.query || !answer.IsEmpty()) {
    configResult = std::move(answer);
    result = configResult.Text();
  }
  return kOk;
}

Status Component::RunConfig(std::string_view text) {
  std::string_view result;
  return RunConfig(text, result);
}

Status Component::Config(const ConfigRequest& request, ByteBuffer& result) {
  static constexpr Setting<Component> kSettings[] = {
      Number<&Component::GetCodePage, &Component::CodePage>("CodePage"),
      Number<&Component::LogLevel, &Component::SetLogLevel>("LogLevel"),
      Number<&Component::CharsetMode>("CharsetMode"),
      Text<&Component::LogDebugFile>("LogDebugFile"),
      PlainNumber<&Component::LogDebugOption>("LogDebugOption"),
      Text<&Component::errorText, kReadOnly>("LastError"),
      Flag<&ProcessSettings::ZeroMemory>("ZeroMemory"),
      Flag<&ProcessSettings::UseInternalCryptoAPI>("UseInternalCryptoAPI"),
      Flag<&ProcessSettings::UseFIPSCompliantAPI>("UseFIPSCompliantAPI"),
      Flag<&ProcessSettings::Allow3DESInFIPS>("Allow3DESInFIPS"),
  };
  if (const auto* setting = FindSetting(kSettings, request)) return setting->apply(*this, request, result);
  SetErrorText("Unknown config setting.");
  return kFailed;
}

Status Component::SetError(Status code, TextPieces text) {
  SetErrorText(text);
  return errorCode = code;
}

void Component::SetErrorText(TextPieces text) {
  if (errorText.AssignAll(text).Failed()) errorText.Clear();
}

void Component::SetErrorTextFromLastError(std::string_view prefix) {
  SetErrorText({prefix, " (error ", Hex(LastSystemError()), ")."});
}

void Component::ClearError() {
  errorCode = kOk;
  errorText.Clear();
}

void Component::ResetErrorState() {
  constexpr uint32_t kJapaneseCodePage = 932;
  ClearError();
  CharsetMode = SystemCodePage() == kJapaneseCodePage ? 1 : 0;
}

Status Component::LogDebugLine(std::string_view text) const { return HasDebugLog() ? WriteLogEntry({text}) : kOk; }

Status Component::LogDebugData(std::string_view label, ByteView bytes) const {
  if (!HasDebugLog()) return kOk;
  SecureByteBuffer dump;
  TRY(AppendHexDump(dump, bytes, "    "));
  return WriteLogEntry({"------", label, "------(", bytes.size(), " bytes)\r\n", dump});
}

Status Component::FormatLogDebugPrefix(ByteBuffer& out) const {
  DateFields now = GetUtcNowFields();
  SystemTimeToLocal(now);
  TRY(FormatDateTime(out, "[yyyy/MM/dd HH:mm:ss] ", now));
  return out.AssignAll({'[', reinterpret_cast<intptr_t>(this), ']', out});
}

Status Component::WriteLogEntry(TextPieces text) const {
  SecureByteBuffer entry;
  TRY(FormatLogDebugPrefix(entry));
  TRY(entry.AppendAll(text));
  TRY(entry.AppendString("\r\n"));
  FileHandle file;
  TRY(file.OpenAppendA(LogDebugFile.Text()));
  return file.Write(entry);
}

}  // namespace tamble
