#include "framework/platform/system.h"

#include "framework/platform/windows.h"

namespace tamble {

uint32_t SystemCodePage() { return GetACP(); }

Status MultiByteToWide(std::string_view text, uint32_t codePage, ByteBufferBase& out) {
  const auto convert = [&](void* target, int units) {
    return MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), static_cast<wchar_t*>(target),
                               units);
  };
  const int units = convert(nullptr, 0);
  TRY(out.Resize(units * sizeof(wchar_t)));
  return units > 0 && convert(out.Data(), units) == units ? kOk : kCharsetConversionFailed;
}

Status WideToMultiByte(ByteView wide, uint32_t codePage, ByteBufferBase& out) {
  const auto convert = [&](void* target, int size) {
    return WideCharToMultiByte(codePage, 0, reinterpret_cast<const wchar_t*>(wide.data()),
                               static_cast<int>(wide.size() / sizeof(wchar_t)), static_cast<char*>(target), size,
                               nullptr, nullptr);
  };
  const int size = convert(nullptr, 0);
  TRY(out.Resize(size));
  return size > 0 && convert(out.Data(), size) == size ? kOk : kCharsetConversionFailed;
}

Status UpperCaseWide(ByteBufferBase& wide) {
  auto* text = reinterpret_cast<wchar_t*>(wide.Data());
  const auto count = static_cast<int>(wide.Length() / sizeof(wchar_t));
  const bool done = count == 0 || LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, text, count, text, count) == count;
  return done ? kOk : kCharsetConversionFailed;
}

bool IsWindowsVersion6OrLater() { return LOBYTE(GetVersion()) >= 6; }

bool PumpOneMessage() {
  MSG message;
  if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) return true;
  if (message.message == WM_QUIT) {
    PostQuitMessage(static_cast<int>(message.wParam));  // It is meant for the caller's own loop.
    return false;
  }
  TranslateMessage(&message);
  DispatchMessageA(&message);
  return message.message != WM_CLOSE;
}

uint32_t LastSystemError() { return GetLastError(); }

Status AppendSystemErrorText(uint32_t code, ByteBufferBase& text) {
  char message[1024];
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                      message, sizeof message, nullptr);
  if (length == 0) return text.AppendString("Unknown error.");
  TRY(text.AppendString({message, length}));
  text.TrimWhitespace();
  return kOk;
}

}  // namespace tamble
