#pragma once

#include "framework/byte_buffer.h"
#include "framework/config_request.h"

namespace tamble {

/// The base of every component: its last error, its Config chain and its debug log.
/// A component belongs to the thread that drives it.
class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  // Settings.

  /// Sets or asks a setting. The answer to a query stays valid until the next query.
  Status RunConfig(std::string_view text, std::string_view& result);
  Status RunConfig(std::string_view text);

  /// Each class answers its own keywords and passes the rest to its base (see setting.h). This one ends the chain.
  virtual Status Config(const ConfigRequest& request, ByteBuffer& result);

  /// A component that embeds others passes the level on.
  virtual void SetLogLevel(int32_t level) { LogLevel = level; }
  virtual int32_t GetCodePage() const { return CodePage; }
  virtual Status SetUseWindowsMessages(bool /*use*/) { return kOk; }
  Status SetLogDebugFile(std::string_view name) { return LogDebugFile.AssignString(name); }
  Status SetTag(std::string_view text) { return Tag.AssignString(text); }

  /// The code page of the component's texts; 0 is the system's.
  int32_t CodePage = 0;
  /// Lines of a higher level are not logged.
  int32_t LogLevel = 1;
  int32_t CharsetMode = 0;
  ByteBuffer20 LogDebugFile;
  uint32_t LogDebugOption = 0;
  ByteBuffer20 Tag;

  /// The bit of LogDebugOption that adds the socket data to the debug log, with only logins masked.
  static constexpr uint32_t kLogSocketData = 1;

  // Running.

  /// Asks a running operation to end.
  virtual Status Interrupt() { return kOk; }
  /// A message for the component's hidden window.
  virtual intptr_t OnMessage(uint32_t /*message*/, uintptr_t /*wParam*/, intptr_t /*lParam*/) { return 0; }

  // The last failure. Success does not clear it. A text that cannot be stored for lack of memory is left out.

  Status ErrorCode() const { return errorCode; }
  std::string_view ErrorText() const { return errorText.Text(); }

  /// Records a failure and returns its code: `return SetError(kTimeout, "Timeout.");`.
  Status SetError(Status code, std::string_view text) { return SetError(code, {TextPiece(text)}); }
  Status SetError(Status code, TextPieces text);
  void SetErrorCode(Status code) { errorCode = code; }
  void ClearError();
  /// Clears the error and takes `CharsetMode` from the system.
  void ResetErrorState();

  // These leave the code alone.

  void SetErrorText(std::string_view text) { SetErrorText({TextPiece(text)}); }
  void SetErrorText(TextPieces text);
  void AppendErrorText(TextPieces text) { errorText.AppendAll(text).Ignore(); }
  void AppendErrorNumber(std::string_view prefix, int32_t number, std::string_view suffix) {
    AppendErrorText({prefix, number, suffix});
  }
  void SetErrorTextHex(std::string_view prefix, uint32_t number, std::string_view suffix) {
    SetErrorText({prefix, Hex(number), suffix});
  }
  /// The prefix and " (error 0x5).", with the thread's last system error.
  void SetErrorTextFromLastError(std::string_view prefix);

  /// Deliberately sets the code to 0.
  void SetErrorTextWithNumber(std::string_view prefix, int32_t number, std::string_view suffix) {
    SetError(kOk, {prefix, number, suffix}).Ignore();
  }

  // The debug log. The file is opened for each entry, so that components and processes can share it.

  bool HasDebugLog() const { return !LogDebugFile.IsEmpty(); }
  Status LogDebugLine(std::string_view text) const;
  Status LogDebugData(std::string_view label, ByteView bytes) const;

 private:
  Status FormatLogDebugPrefix(ByteBuffer& out) const;
  Status WriteLogEntry(TextPieces text) const;

  Status errorCode;
  ByteBuffer errorText;
  SecureByteBuffer configResult;  // It may be a password.
};

}  // namespace tamble
