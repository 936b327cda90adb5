#pragma once

// What the framework asks of Windows, besides files and clocks. The host build has stand-ins in tests/support/host/.

#include "framework/byte_buffer.h"

namespace tamble {

/// The system's ANSI code page.
uint32_t SystemCodePage();

/// Convert a non-empty text between a code page and UTF-16LE into `out`, which must be another buffer.
Status MultiByteToWide(std::string_view text, uint32_t codePage, ByteBufferBase& out);
Status WideToMultiByte(ByteView wide, uint32_t codePage, ByteBufferBase& out);

/// Upper-cases a UTF-16LE text character by character, the same way in every locale.
Status UpperCaseWide(ByteBufferBase& wide);

bool IsWindowsVersion6OrLater();

/// Dispatches one window message of the calling thread, if there is one. False when it asks to quit or to close.
bool PumpOneMessage();

/// The calling thread's last system error.
uint32_t LastSystemError();

/// Appends the system's message for an error code and trims `text`, or appends "Unknown error.".
Status AppendSystemErrorText(uint32_t code, ByteBufferBase& text);

}  // namespace tamble
