#pragma once

// The codes of the socket components. Besides these, they pass on Windows Sockets codes (10004 and up) as they are.

#include "framework/status.h"

namespace tamble {

inline constexpr Status kRemotePortInUse{100};
inline constexpr Status kRemoteHostInUse{101};
inline constexpr Status kInvalidAddress{102};
inline constexpr Status kAlreadyConnected{104};
inline constexpr Status kLocalPortInUse{106};
inline constexpr Status kLocalHostInUse{107};
inline constexpr Status kNotActive{109};
inline constexpr Status kReceiveBufferInUse{112};
inline constexpr Status kUdpRemoteHostInUse{114};
inline constexpr Status kUdpRemotePortInUse{115};
inline constexpr Status kInvalidPort{116};
inline constexpr Status kUseConnectionInUse{117};
inline constexpr Status kFirewallError{118};
inline constexpr Status kRawFrameFailed{118};
inline constexpr Status kInvalidSocketSetting{202};
inline constexpr Status kNoSecurityLibrary{270};
inline constexpr Status kNoCredentials{273};
inline constexpr Status kPeerDisconnected{276};
inline constexpr Status kServerNotVerified{280};
inline constexpr Status kNoServerCertificate{281};
inline constexpr Status kEncryptionFailed{283};
inline constexpr Status kDecryptionFailed{284};
inline constexpr Status kEventModeInUse{287};
/// A wait cycle ended the operation; the error text says why.
inline constexpr Status kWaitFailed{301};
inline constexpr Status kRecordFileError{302};
inline constexpr Status kQosUnavailable{307};
inline constexpr Status kQosRefused{308};

inline constexpr Status kWouldBlock{10035};
inline constexpr Status kNotASocket{10038};
inline constexpr Status kConnectionAborted{10053};
inline constexpr Status kConnectionReset{10054};
inline constexpr Status kNotConnected{10057};
inline constexpr Status kWinsockNotInitialised{10093};
inline constexpr Status kHostNotFound{11001};

}  // namespace tamble
