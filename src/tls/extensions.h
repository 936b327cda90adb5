#pragma once

// The extension block that ends most handshake messages, and the bodies of the extensions (RFC 8446, 4.2).
// Readers give views of the message, and kMalformedMessage for a body that is too short or too long.

#include <optional>

#include "framework/byte_stream.h"
#include "tls/code_list.h"
#include "tls/tls_status.h"

namespace tamble {

enum class ExtensionType : uint16_t {
  kServerName = 0,
  kSupportedGroups = 10,
  kEcPointFormats = 11,
  kSignatureAlgorithms = 13,
  kAlpn = 16,
  kExtendedMasterSecret = 23,
  kSessionTicket = 35,
  kPreSharedKey = 41,
  kEarlyData = 42,
  kSupportedVersions = 43,
  kCookie = 44,
  kPskKeyExchangeModes = 45,
  kSignatureAlgorithmsCert = 50,
  kKeyShare = 51,
  kRenegotiationInfo = 0xFF01,
};

/// Refuses bytes that are left over after the last field.
inline Status ExpectEnd(const ByteReader& in) { return in.AtEnd() ? kOk : kMalformedMessage; }

// The block. It is handled without its length field, as the extensions one after the other.

/// Calls `Status visit(ExtensionType, ByteView body)` for each extension, and stops at the first failure.
template <class Visit>
Status ForEachExtension(ByteView block, Visit visit) {
  for (ByteReader in(block); !in.AtEnd();) {
    ExtensionType type{};
    ByteView body;
    TRY(in.ReadUInt16(type));
    TRY(in.ReadVector16(body));
    TRY(visit(type, body));
  }
  return kOk;
}

/// Reads a block and checks that whole extensions fill it.
Status ReadExtensions(ByteReader& in, ByteView& block);
/// The body of the first extension of that type.
std::optional<ByteView> FindExtension(ByteView block, ExtensionType type);
inline bool HasExtension(ByteView block, ExtensionType type) { return FindExtension(block, type).has_value(); }

/// Whether a type comes twice in the block, which no message allows (RFC 5246, 7.4.1.4; RFC 8446, 4.2).
bool HasRepeatedExtension(ByteView block);

/// Writes an extension whose body `Status writeBody()` writes.
template <std::invocable WriteBody>
Status WriteExtension(ByteStream& out, ExtensionType type, WriteBody writeBody) {
  TRY(out.WriteUInt16(static_cast<uint16_t>(type)));
  return out.WriteNested(2, writeBody);
}
Status WriteExtension(ByteStream& out, ExtensionType type, ByteView body = {});

// Bodies that are one number, one string or one list of codes.

Status ReadUInt16Body(ByteView body, uint16_t& value);
Status ReadVector8Body(ByteView body, ByteView& content);
Status ReadVector16Body(ByteView body, ByteView& content);
/// Leaves `codes` empty when the block lacks the extension.
Status ReadCodeListExtension(ByteView block, ExtensionType type, CodeList& codes);

Status WriteUInt16Extension(ByteStream& out, ExtensionType type, uint16_t value);
Status WriteCodeListExtension(ByteStream& out, ExtensionType type, const CodeList& codes, size_t lengthWidth = 2);

// The other bodies.

Status WriteServerName(ByteStream& out, ByteView host);
/// Uncompressed points only.
Status WriteEcPointFormats(ByteStream& out);
/// A pre-shared key only together with a fresh key exchange.
Status WritePskKeyExchangeModes(ByteStream& out);
Status WriteRenegotiationInfo(ByteStream& out, ByteView verifyData);

/// Takes the names separated by ',', and leaves out one that is too long for the format.
Status WriteAlpn(ByteStream& out, std::string_view protocols);
/// Gives the names separated by ','.
Status ReadAlpn(ByteView body, ByteBuffer& protocols);

struct KeyShare {
  uint16_t group = 0;
  ByteView publicValue;
};

Status ReadKeyShare(ByteReader& in, KeyShare& share);
Status WriteKeyShare(ByteStream& out, const KeyShare& share);
Status ReadClientKeyShares(ByteView body, Vector<KeyShare>& shares);

/// The pre_shared_key extension of a ClientHello.
struct OfferedPsks {
  Vector<ByteView> identities;
  Vector<ByteView> binders;
  /// The binders with their length field: the end of the hello that the binders cannot cover.
  ByteView binderBytes;
};

Status ReadOfferedPsks(ByteView body, OfferedPsks& offer);
/// Offers one ticket, with a binder of zeros for the caller to fill in once the hello is complete.
Status WriteOfferedPsk(ByteStream& out, ByteView ticket, uint32_t obfuscatedAge, size_t binderLength);
/// What `binderBytes` measures for such an offer.
constexpr size_t SingleBinderListLength(size_t binderLength) { return 2 + 1 + binderLength; }

}  // namespace tamble
