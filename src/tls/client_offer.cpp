#include "tls/client_offer.h"

#include "tls/named_group.h"
#include "tls/protocol_version.h"

namespace tamble {
namespace {

constexpr uint8_t kUncompressedPoints = 0;
constexpr uint8_t kPskWithKeyExchange = 1;

/// A host name is a DNS name in ASCII (RFC 6066, 3), so control characters, the space, DEL and every byte beyond ASCII
/// have no place in it.
bool IsHostNameByte(uint8_t byte) { return byte > ' ' && byte < 0x7F; }

/// One name of each type at most (RFC 6066, 3). Types other than host_name are passed over.
Status ReadServerName(ByteView body, ClientOffer& offer) {
  ByteView list;
  TRY(ReadVector16Body(body, list));
  if (list.empty()) return kMalformedMessage;
  bool named = false;
  for (ByteReader in(list); !in.AtEnd();) {
    uint8_t type = 0;
    ByteView name;
    TRY(in.ReadUInt8(type));
    TRY(in.ReadVector16(name));
    if (name.empty()) return kMalformedMessage;
    if (type != kHostNameType) continue;
    if (std::exchange(named, true) || !std::all_of(name.begin(), name.end(), IsHostNameByte)) return kIllegalExtension;
    TRY(offer.serverName.Assign(name));
  }
  return kOk;
}

/// A list of codes that may not be empty (RFC 5246, 7.4.1.4.1; RFC 8446, 4.2.7).
Status ReadCodes(ByteView body, CodeList& codes) {
  TRY(ReadCodeList(body, codes));
  return codes.IsEmpty() ? kMalformedMessage : kOk;
}

/// A list of one-byte codes that may not be empty, and whether it holds `wanted`.
Status ReadByteCodes(ByteView body, uint8_t wanted, bool& holds) {
  ByteView list;
  TRY(ReadVector8Body(body, list));
  if (list.empty()) return kMalformedMessage;
  holds = std::find(list.begin(), list.end(), wanted) != list.end();
  return kOk;
}

/// Two bytes for each version, and at least one (RFC 8446, 4.2.1).
Status ReadVersions(ByteView body, CodeList& versions) {
  ByteView list;
  TRY(ReadVector8Body(body, list));
  if (list.empty() || list.size() % 2 != 0) return kMalformedMessage;
  return DecodeCodeList(list, versions);
}

Status ReadBody(ExtensionType type, ByteView body, ClientOffer& offer) {
  switch (type) {
    case ExtensionType::kServerName: return ReadServerName(body, offer);
    case ExtensionType::kSupportedGroups: return ReadCodes(body, offer.groups);
    case ExtensionType::kSignatureAlgorithms: return ReadCodes(body, offer.signatureSchemes);
    case ExtensionType::kEcPointFormats:
      // A server of TLS 1.2 refuses a client that cannot take uncompressed points; one of TLS 1.3 passes the extension
      // over, so that is left to the version.
      offer.offersPointFormats = true;
      return ReadByteCodes(body, kUncompressedPoints, offer.takesUncompressedPoints);
    case ExtensionType::kExtendedMasterSecret:
      offer.offersExtendedMasterSecret = true;
      return body.empty() ? kOk : kMalformedMessage;  // RFC 7627, 5.1.
    case ExtensionType::kSupportedVersions: return ReadVersions(body, offer.versions);
    case ExtensionType::kPskKeyExchangeModes:
      offer.offersPskModes = true;
      return ReadByteCodes(body, kPskWithKeyExchange, offer.offersPskWithKeyExchange);
    default: return kOk;
  }
}

/// The length of a finite-field share, which is that of its prime (RFC 8446, 4.2.8.1); 0 for other groups.
size_t FfdheShareLength(uint16_t group) {
  const NamedGroup* named = FindNamedGroup(group);
  return named != nullptr ? named->primeBits / 8 : 0;
}

}  // namespace

Status ReadClientOffer(ByteView extensions, ClientOffer& offer, ExtensionFault& fault) {
  offer = {};
  TRY(ReadExtensionBlock(extensions, ExtensionMessage::kClientHello, {}, fault, offer.extensions));
  for (const Extension& extension : offer.extensions.All()) {
    fault.type = extension.type;
    TRY(ReadBody(extension.type, extension.body, offer));
  }
  return kOk;
}

Status OfferedVersions(const ClientOffer& offer, uint16_t legacyVersion, CodeList& versions) {
  if (offer.extensions.Has(ExtensionType::kSupportedVersions)) return versions.CopyFrom(offer.versions);
  versions.Clear();
  for (uint16_t version = std::min(legacyVersion, kTls12); version >= kSsl30; --version) TRY(versions.Append(version));
  return kOk;
}

Status ReadCheckedKeyShares(ByteView body, Vector<KeyShare>& shares) {
  TRY(ReadClientKeyShares(body, shares));
  CodeSet seen;
  for (const KeyShare& share : shares) {
    if (share.publicValue.empty()) return kMalformedMessage;
    const size_t length = FfdheShareLength(share.group);
    if (length != 0 && share.publicValue.size() != length) return kIllegalExtension;
    if (SeenBefore(seen, share.group)) return kIllegalExtension;  // RFC 8446, 4.2.8.
  }
  return kOk;
}

}  // namespace tamble
