#pragma once

// What a server takes from the extensions of a ClientHello. Each body is held to its format here, once, so that no
// handler reads one more leniently than another.

#include "tls/extensions.h"

namespace tamble {

struct ClientOffer {
  /// The host_name of server_name; empty when the client named none.
  ByteBuffer serverName;
  /// Empty when the client sent no signature_algorithms.
  CodeList signatureSchemes;
  bool offersPointFormats = false;
  bool offersExtendedMasterSecret = false;
  bool offersPskModes = false;
  /// psk_dhe_ke, the only mode that we resume with (RFC 8446, 4.2.9).
  bool offersPskWithKeyExchange = false;
};

/// Which rule a body broke: kMalformedMessage for one whose format is wrong, which calls for a decode_error, and
/// kIllegalExtension for a well-formed one with a value that is not allowed, which calls for an illegal_parameter.
/// Reads and checks the extensions that a server of any version understands. `culprit` names the one that failed.
Status ReadClientOffer(ByteView extensions, ClientOffer& offer, ExtensionType& culprit);

/// The shares of a TLS 1.3 ClientHello: one for each group at most, and each of the length that its group has.
Status ReadCheckedKeyShares(ByteView body, Vector<KeyShare>& shares);

}  // namespace tamble
