#pragma once

namespace tamble {

/// The options of NTLM and Negotiate. Members are named after their keywords.
struct NtlmSettings {
  bool UseSystemSSPI = true;
  /// Only for the system's tokens. A socket's reset turns it on from Windows 7.
  bool ExtendedProtection = false;
  /// Only for our own tokens.
  bool UseNTLMV2 = true;
};

}  // namespace tamble
