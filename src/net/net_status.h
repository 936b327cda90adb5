#pragma once

// The codes of the socket components. Besides these, they pass on Windows Sockets codes (10004 and up) as they are.

#include "framework/status.h"

namespace tamble {

inline constexpr Status kRemotePortInUse{StatusArea::kNetwork, 100};
inline constexpr Status kRemoteHostInUse{StatusArea::kNetwork, 101};
inline constexpr Status kInvalidAddress{StatusArea::kNetwork, 102};
inline constexpr Status kAlreadyConnected{StatusArea::kNetwork, 104};
inline constexpr Status kLocalPortInUse{StatusArea::kNetwork, 106};
inline constexpr Status kLocalHostInUse{StatusArea::kNetwork, 107};
inline constexpr Status kNotActive{StatusArea::kNetwork, 109};
inline constexpr Status kReceiveBufferInUse{StatusArea::kNetwork, 112};
inline constexpr Status kUdpRemoteHostInUse{StatusArea::kNetwork, 114};
inline constexpr Status kUdpRemotePortInUse{StatusArea::kNetwork, 115};
inline constexpr Status kInvalidPort{StatusArea::kNetwork, 116};
inline constexpr Status kUseConnectionInUse{StatusArea::kNetwork, 117};
inline constexpr Status kFirewallError{StatusArea::kNetwork, 118};
/// UDPPort could not send a raw frame. The number is the firewall's; the area is its own.
inline constexpr Status kRawFrameFailed{StatusArea::kRawFrames, 118};
inline constexpr Status kInvalidSocketSetting{StatusArea::kNetwork, 202};
inline constexpr Status kNoSecurityLibrary{StatusArea::kNetwork, 270};
inline constexpr Status kNoCredentials{StatusArea::kNetwork, 273};
inline constexpr Status kPeerDisconnected{StatusArea::kNetwork, 276};
inline constexpr Status kServerNotVerified{StatusArea::kNetwork, 280};
inline constexpr Status kNoServerCertificate{StatusArea::kNetwork, 281};
inline constexpr Status kEncryptionFailed{StatusArea::kNetwork, 283};
inline constexpr Status kDecryptionFailed{StatusArea::kNetwork, 284};
inline constexpr Status kEventModeInUse{StatusArea::kNetwork, 287};
/// A wait cycle ended the operation; the error text says why.
inline constexpr Status kWaitFailed{StatusArea::kNetwork, 301};
inline constexpr Status kRecordFileError{StatusArea::kNetwork, 302};
inline constexpr Status kQosUnavailable{StatusArea::kNetwork, 307};
inline constexpr Status kQosRefused{StatusArea::kNetwork, 308};

/// Stops the reader of a proxy's reply where it would go on to a body that the reply does not have.
inline constexpr Status kReplyEndsWithHead{StatusArea::kVerdict, 1};

inline constexpr Status kWouldBlock{10035};
inline constexpr Status kNotASocket{10038};
inline constexpr Status kConnectionAborted{10053};
inline constexpr Status kConnectionReset{10054};
inline constexpr Status kNotConnected{10057};
inline constexpr Status kWinsockNotInitialised{10093};
inline constexpr Status kHostNotFound{11001};

}  // namespace tamble
