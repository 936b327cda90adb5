#include "tls/client_offer.h"

#include "tls/named_group.h"

namespace tamble {
namespace {

constexpr uint8_t kHostNameType = 0;
constexpr uint8_t kUncompressedPoints = 0;
constexpr uint8_t kPskWithKeyExchange = 1;

/// Control characters, the space and DEL have no place in a host name.
bool IsHostNameByte(uint8_t byte) { return byte > ' ' && byte != 0x7F; }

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
Status ReadVersions(ByteView body) {
  ByteView list;
  TRY(ReadVector8Body(body, list));
  return list.empty() || list.size() % 2 != 0 ? kMalformedMessage : kOk;
}

Status ReadBody(ExtensionType type, ByteView body, ClientOffer& offer) {
  CodeList groups;
  bool holds = false;
  switch (type) {
    case ExtensionType::kServerName: return ReadServerName(body, offer);
    case ExtensionType::kSupportedGroups: return ReadCodes(body, groups);
    case ExtensionType::kSignatureAlgorithms: return ReadCodes(body, offer.signatureSchemes);
    case ExtensionType::kEcPointFormats:
      offer.offersPointFormats = true;
      TRY(ReadByteCodes(body, kUncompressedPoints, holds));
      // Every client must be able to take uncompressed points (RFC 8422, 5.1.2).
      return holds ? kOk : kIllegalExtension;
    case ExtensionType::kExtendedMasterSecret:
      offer.offersExtendedMasterSecret = true;
      return body.empty() ? kOk : kMalformedMessage;  // RFC 7627, 5.1.
    case ExtensionType::kSupportedVersions: return ReadVersions(body);
    case ExtensionType::kPskKeyExchangeModes:
      offer.offersPskModes = true;
      return ReadByteCodes(body, kPskWithKeyExchange, offer.offersPskWithKeyExchange);
    default: return kOk;
  }
}

/// The length of a finite-field share, which is that of its prime (RFC 8446, 4.2.8.1); 0 for other groups.
size_t FfdheShareLength(uint16_t group) {
  constexpr size_t kBytes[] = {256, 384, 512, 768, 1024};
  return group >= kGroupFfdhe2048 && group <= kGroupFfdhe8192 ? kBytes[group - kGroupFfdhe2048] : 0;
}

}  // namespace

Status ReadClientOffer(ByteView extensions, ClientOffer& offer, ExtensionType& culprit) {
  offer = {};
  CodeSet seen;
  return ForEachExtension(extensions, [&](ExtensionType type, ByteView body) {
    culprit = type;
    // No type twice in one block (RFC 8446, 4.2), or two readers could each take a different one.
    return SeenBefore(seen, static_cast<uint16_t>(type)) ? kIllegalExtension : ReadBody(type, body, offer);
  });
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
