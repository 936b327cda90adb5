/*
 * Parses and builds extension blocks and the bodies inside them. A received block is first split
 * into extensions and checked for repeats, then each type is held against the placement table and
 * the list of what was asked; the two steps can also be called apart. The body readers then take
 * single bodies, and mostly give views, so the message must outlive their results. The writers go
 * through WriteExtension, which puts the type and a two-byte length before the body.
 */
#include "tls/extensions.h"

#include "framework/table_lookup.h"
#include "tls/name_list.h"

namespace tamble {
namespace {

// The position in the enum is the bit number: kEncryptedExtensions is 4, which gives 0x10. Sixteen
// messages fit at most.
constexpr uint16_t MessageBit(ExtensionMessage message) { return uint16_t{1} << static_cast<unsigned>(message); }

constexpr uint16_t kCH = MessageBit(ExtensionMessage::kClientHello);
constexpr uint16_t kSH12 = MessageBit(ExtensionMessage::kServerHello12);
constexpr uint16_t kSH = MessageBit(ExtensionMessage::kServerHello);
constexpr uint16_t kHRR = MessageBit(ExtensionMessage::kHelloRetryRequest);
constexpr uint16_t kEE = MessageBit(ExtensionMessage::kEncryptedExtensions);
constexpr uint16_t kCT = MessageBit(ExtensionMessage::kCertificate);
constexpr uint16_t kCR = MessageBit(ExtensionMessage::kCertificateRequest);
constexpr uint16_t kNST = MessageBit(ExtensionMessage::kNewSessionTicket);

/// The messages that ask rather than answer.
constexpr uint16_t kAskingMessages = kCH | kCR | kNST;

struct ExtensionPlace {
  ExtensionType type;
  // An OR of message bits: kCH | kEE is 0x01 + 0x10 = 0x11.
  uint16_t messages;
};

/// Where each type may stand: in TLS 1.3 as RFC 8446, 4.2 lists it, and in a TLS 1.2 ServerHello wherever the RFC
/// that defines the type lets a server answer it there.
constexpr ExtensionPlace kExtensionPlaces[] = {
    {ExtensionType::kServerName, kCH | kSH12 | kEE},
    {ExtensionType::kMaxFragmentLength, kCH | kSH12 | kEE},
    {ExtensionType::kStatusRequest, kCH | kSH12 | kCR | kCT},
    {ExtensionType::kSupportedGroups, kCH | kEE},
    {ExtensionType::kEcPointFormats, kCH | kSH12},
    {ExtensionType::kSignatureAlgorithms, kCH | kCR},
    {ExtensionType::kUseSrtp, kCH | kSH12 | kEE},
    {ExtensionType::kHeartbeat, kCH | kSH12 | kEE},
    {ExtensionType::kAlpn, kCH | kSH12 | kEE},
    {ExtensionType::kSignedCertificateTimestamp, kCH | kSH12 | kCR | kCT},
    {ExtensionType::kClientCertificateType, kCH | kSH12 | kEE},
    {ExtensionType::kServerCertificateType, kCH | kSH12 | kEE},
    {ExtensionType::kPadding, kCH},
    {ExtensionType::kExtendedMasterSecret, kCH | kSH12},
    {ExtensionType::kSessionTicket, kCH | kSH12},
    {ExtensionType::kPreSharedKey, kCH | kSH},
    {ExtensionType::kEarlyData, kCH | kEE | kNST},
    {ExtensionType::kSupportedVersions, kCH | kSH | kHRR},
    {ExtensionType::kCookie, kCH | kHRR},
    {ExtensionType::kPskKeyExchangeModes, kCH},
    {ExtensionType::kCertificateAuthorities, kCH | kCR},
    {ExtensionType::kOidFilters, kCR},
    {ExtensionType::kPostHandshakeAuth, kCH},
    {ExtensionType::kSignatureAlgorithmsCert, kCH | kCR},
    {ExtensionType::kKeyShare, kCH | kSH | kHRR},
    {ExtensionType::kRenegotiationInfo, kCH | kSH12},
};

// This body and the next are complete as they stand: a one-byte length of 1, then the single
// value.
constexpr uint8_t kUncompressedPointsOnly[] = {1, 0};
constexpr uint8_t kPskWithKeyExchangeOnly[] = {1, 1};
// The most that the one-byte length before a name can state.
constexpr size_t kMaxProtocolNameLength = 255;

}  // namespace

std::string_view ExtensionMessageName(ExtensionMessage message) {
  // Indexed by the enum's value, so the names must keep its order, and a new message needs its
  // entry here. Both kinds of ServerHello share one name.
  constexpr std::string_view kNames[] = {"ClientHello",        "ServerHello",         "ServerHello",
                                         "HelloRetryRequest",  "EncryptedExtensions", "Certificate",
                                         "CertificateRequest", "NewSessionTicket"};
  return kNames[static_cast<size_t>(message)];
}

// An extension with an empty body gives an empty view, which differs from nullopt for one that did
// not come. The first match is the only one, as repeats are refused on reading.
std::optional<ByteView> ReceivedExtensions::Find(ExtensionType type) const {
  for (const Extension& extension : entries) {
    if (extension.type == type) return extension.body;
  }
  return std::nullopt;
}

// Sets `fault` only for a repeat. A cut-off block fails with the reader's status and leaves
// `fault` as it was, and after either failure `found` keeps the extensions read so far.
Status ReadExtensionBlock(ByteView block, ExtensionFault& fault, ReceivedExtensions& found) {
  found.entries.Clear();
  // 65536 bits are 8 KiB of stack, but a block crammed with tiny extensions then costs time only
  // in proportion to its length.
  CodeSet seen;
  return ForEachExtension(block, [&](ExtensionType type, ByteView body) {
    // Or two readers could each take a different one.
    if (SeenBefore(seen, static_cast<uint16_t>(type))) {
      fault = {ExtensionFault::Kind::kRepeated, type};
      return kExtensionRefused;
    }
    return found.entries.Append({type, body});
  });
}

Status CheckExtensionTypes(const ReceivedExtensions& found, ExtensionMessage message, std::span<const uint16_t> asked,
                           ExtensionFault& fault) {
  const uint16_t bit = MessageBit(message);
  const bool answers = (bit & kAskingMessages) == 0;
  for (const Extension& extension : found.All()) {
    // Null for a type without a row. Such a type passes in a message that asks, and in an answer
    // when it was asked for.
    const ExtensionPlace* place = FindRow(kExtensionPlaces, &ExtensionPlace::type, extension.type);
    const bool wasAsked = std::find(asked.begin(), asked.end(), static_cast<uint16_t>(extension.type)) != asked.end() ||
                          (message == ExtensionMessage::kHelloRetryRequest && extension.type == ExtensionType::kCookie);
    ExtensionFault::Kind kind{};
    // Tested before the place, so it wins when both rules are broken: key_share in
    // EncryptedExtensions is kUnasked if we never sent it, and kMisplaced if we did.
    if (answers && !wasAsked) {
      kind = ExtensionFault::Kind::kUnasked;
    } else if (place != nullptr && (place->messages & bit) == 0) {
      kind = ExtensionFault::Kind::kMisplaced;
    } else {
      continue;
    }
    fault = {kind, extension.type};
    return kExtensionRefused;
  }
  return kOk;
}

Status ReadExtensionBlock(ByteView block, ExtensionMessage message, std::span<const uint16_t> asked,
                          ExtensionFault& fault, ReceivedExtensions& found) {
  // The whole block is read before any type is checked, so a repeat is reported ahead of a
  // misplaced extension that comes earlier.
  TRY(ReadExtensionBlock(block, fault, found));
  return CheckExtensionTypes(found, message, asked, fault);
}

Status WriteExtension(ByteStream& out, ExtensionType type, ByteView body) {
  // The lambda selects the template overload; a ByteView is not invocable, so it comes to this
  // one.
  return WriteExtension(out, type, [&] { return out.WriteBytes(body); });
}

Status ReadUInt16Body(ByteView body, uint16_t& value) {
  ByteReader in(body);
  TRY(in.ReadUInt16(value));
  // Three bytes would yield a number and still be refused here, so `value` counts only when the
  // status is kOk.
  return ExpectEnd(in);
}

Status ReadVector8Body(ByteView body, ByteView& content) {
  ByteReader in(body);
  TRY(in.ReadVector8(content));
  return ExpectEnd(in);
}

Status ReadVector16Body(ByteView body, ByteView& content) {
  ByteReader in(body);
  TRY(in.ReadVector16(content));
  return ExpectEnd(in);
}

Status WriteUInt16Extension(ByteStream& out, ExtensionType type, uint16_t value) {
  return WriteExtension(out, type, [&] { return out.WriteUInt16(value); });
}

Status WriteCodeListExtension(ByteStream& out, ExtensionType type, const CodeList& codes, size_t lengthWidth) {
  return WriteExtension(out, type, [&] { return WriteCodeList(out, codes, lengthWidth); });
}

Status WriteServerName(ByteStream& out, ByteView host) {
  return WriteExtension(out, ExtensionType::kServerName, [&] {
    // The inner length is that of the name list. A host of 11 bytes makes an entry of 1 + 2 + 11 =
    // 14, a body of 16 and an extension of 20.
    return out.WriteNested(2, [&] {
      TRY(out.WriteByte(kHostNameType));
      return out.WriteVector16(host);
    });
  });
}

Status WriteEcPointFormats(ByteStream& out) {
  return WriteExtension(out, ExtensionType::kEcPointFormats, kUncompressedPointsOnly);
}

Status WritePskKeyExchangeModes(ByteStream& out) {
  return WriteExtension(out, ExtensionType::kPskKeyExchangeModes, kPskWithKeyExchangeOnly);
}

Status WriteRenegotiationInfo(ByteStream& out, ByteView verifyData) {
  return WriteExtension(out, ExtensionType::kRenegotiationInfo, [&] { return out.WriteVector8(verifyData); });
}

Status WriteAlpn(ByteStream& out, std::string_view protocols) {
  return WriteExtension(out, ExtensionType::kAlpn, [&] {
    // "h2,http/1.1" becomes 2, "h2", 8, "http/1.1": 12 bytes behind the list's length.
    return out.WriteNested(2, [&] {
      for (const std::string_view name : NameList(protocols, ',')) {
        if (name.size() <= kMaxProtocolNameLength) TRY(out.WriteVector8(AsBytes(name)));
      }
      return kOk;
    });
  });
}

Status ReadAlpn(ByteView body, ByteBuffer& protocols) {
  ByteView list;
  TRY(ReadVector16Body(body, list));
  protocols.Clear();
  for (ByteReader in(list); !in.AtEnd();) {
    ByteView name;
    TRY(in.ReadVector8(name));
    // The comma goes before each name once there is text, so none leads or trails.
    TRY(protocols.AppendAll({protocols.IsEmpty() ? "" : ",", name}));
  }
  return kOk;
}

// Leaves the reader just behind the share, so that a list can be read by calling it again. Whoever
// expects a lone share has to test for the end.
Status ReadKeyShare(ByteReader& in, KeyShare& share) {
  TRY(in.ReadUInt16(share.group));
  return in.ReadVector16(share.publicValue);
}

Status WriteKeyShare(ByteStream& out, const KeyShare& share) {
  TRY(out.WriteUInt16(share.group));
  return out.WriteVector16(share.publicValue);
}

Status ReadClientKeyShares(ByteView body, Vector<KeyShare>& shares) {
  ByteView list;
  TRY(ReadVector16Body(body, list));
  for (ByteReader in(list); !in.AtEnd();) {
    KeyShare share;
    TRY(ReadKeyShare(in, share));
    // Adds to what `shares` already holds, in the client's order; an empty list adds nothing and
    // succeeds.
    TRY(shares.Append(share));
  }
  return kOk;
}

Status ReadOfferedPsks(ByteView body, OfferedPsks& offer) {
  ByteReader in(body);
  ByteView list;
  ByteView entry;
  TRY(in.ReadVector16(list));
  for (ByteReader identities(list); !identities.AtEnd();) {
    uint32_t obfuscatedAge = 0;
    TRY(identities.ReadVector16(entry));
    // The age is read only to step over its four bytes to the next identity.
    TRY(identities.ReadUInt32(obfuscatedAge));
    TRY(offer.identities.Append(entry));
  }
  // Taken before the list is parsed, so that its length field is included. A single binder of 32
  // bytes gives 2 + 1 + 32 = 35, as SingleBinderListLength computes.
  offer.binderBytes = in.Rest();
  TRY(ReadVector16Body(offer.binderBytes, list));
  for (ByteReader binders(list); !binders.AtEnd();) {
    TRY(binders.ReadVector8(entry));
    TRY(offer.binders.Append(entry));
  }
  return kOk;
}

Status WriteOfferedPsk(ByteStream& out, ByteView ticket, uint32_t obfuscatedAge, size_t binderLength) {
  ByteBuffer zeros;
  // Zeros of the final size fix every length field in advance, so filling in the binder later
  // moves nothing. Its own length is one byte, which limits it to 255.
  TRY(zeros.ResizeZeroed(binderLength));
  return WriteExtension(out, ExtensionType::kPreSharedKey, [&] {
    TRY(out.WriteNested(2, [&] {
      TRY(out.WriteVector16(ticket));
      return out.WriteUInt32(obfuscatedAge);
    }));
    // The binders come last in the body, so the binder is the final `binderLength` bytes written.
    // With a ticket of 100 bytes and a binder of 32, the identities take 2 + 2 + 100 + 4 = 108 and
    // the body 108 + 35 = 143.
    return out.WriteNested(2, [&] { return out.WriteVector8(zeros); });
  });
}

}  // namespace tamble
