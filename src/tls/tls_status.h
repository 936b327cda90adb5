#pragma once

#include "framework/status.h"

namespace tamble {

/// The peer has been told why the connection ends.
inline constexpr Status kTlsFatalAlertSent{StatusArea::kTls, -1};
inline constexpr Status kTlsInvalidSetting{StatusArea::kTls, 202};
inline constexpr Status kTlsCertificateRefused{StatusArea::kTls, 275};
/// The peer did something that the handshake does not allow.
inline constexpr Status kTlsHandshakeFailed{StatusArea::kTls, 276};
/// A parameter that we do not support, or have switched off.
inline constexpr Status kTlsUnsupported{StatusArea::kTls, 278};
/// Only a notice: our certificate is sent without its chain.
inline constexpr Status kTlsNoLocalChain{StatusArea::kTls, 279};
/// A record or Finished message that does not verify, or a fatal alert from the peer.
inline constexpr Status kTlsBadRecord{StatusArea::kTls, 286};
/// A certificate that we refuse, as the error event is told.
inline constexpr Status kCertificateNotAccepted{StatusArea::kTls, 280};

// These two have the values of their Windows Sockets counterparts, so a transport passes them on as they are.
inline constexpr Status kTlsWouldBlock{10035};
inline constexpr Status kTlsNotConnected{10057};

/// What the message readers give for bytes that do not parse; one that runs out of bytes gives the byte reader's
/// kNotEnoughData, which has the same number. The engine answers either with a decode_error alert.
inline constexpr Status kMalformedMessage{StatusArea::kTls, 1080};
/// A well-formed extension with a value that is not allowed. The server answers it with an illegal_parameter alert.
inline constexpr Status kIllegalExtension{StatusArea::kVerdict, -1};
/// What the extension block reader gives for a block that breaks a rule of its message; its fault says which. It is
/// the same verdict, so that a ClientHello's block and its bodies are answered alike.
inline constexpr Status kExtensionRefused = kIllegalExtension;

}  // namespace tamble
