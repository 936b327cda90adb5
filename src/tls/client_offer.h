#pragma once

// What a server takes from the extensions of a ClientHello. The block is read here, once, and each body that a server
// of any version understands is held to its format, so that no handler reads one more leniently than another, or
// twice. What only one version asks of a body is left to the handshake of that version.

#include "tls/extensions.h"

namespace tamble {

struct ClientOffer {
  /// The whole block, for the bodies that only one version reads.
  ReceivedExtensions extensions;
  /// The host_name of server_name; empty when the client named none.
  ByteBuffer serverName;
  /// Empty when the client sent no supported_groups.
  CodeList groups;
  /// Empty when the client sent no signature_algorithms.
  CodeList signatureSchemes;
  /// Empty when the client sent no supported_versions.
  CodeList versions;
  bool offersPointFormats = false;
  /// Whether ec_point_formats lists uncompressed points, or is missing, which means the same (RFC 8422, 5.1.2).
  bool takesUncompressedPoints = true;
  bool offersExtendedMasterSecret = false;
  bool offersPskModes = false;
  /// psk_dhe_ke, the only mode that we resume with (RFC 8446, 4.2.9).
  bool offersPskWithKeyExchange = false;
};

/// Reads and checks the block. `fault.type` names the extension that failed; `fault.kind` says more only of a block
/// that breaks a rule of the ClientHello. Which rule a body broke: kMalformedMessage for one whose format is wrong,
/// which calls for a decode_error, and kIllegalExtension (or kExtensionRefused, the same) for a well-formed one with a
/// value or a place that is not allowed, which calls for an illegal_parameter.
Status ReadClientOffer(ByteView extensions, ClientOffer& offer, ExtensionFault& fault);

/// The list of supported_versions, or without one every version up to the legacy field's.
Status OfferedVersions(const ClientOffer& offer, uint16_t legacyVersion, CodeList& versions);

/// The shares of a TLS 1.3 ClientHello: one for each group at most, and each of the length that its group has.
Status ReadCheckedKeyShares(ByteView body, Vector<KeyShare>& shares);

}  // namespace tamble
