#pragma once

// The extension block that ends most handshake messages, and the bodies of the extensions (RFC 8446, 4.2).
// Readers give views of the message, and kMalformedMessage for a body that is too short or too long.

#include <optional>
#include <span>

#include "framework/byte_stream.h"
#include "tls/code_list.h"
#include "tls/tls_status.h"

namespace tamble {

/// Those that we use, and those whose place the rules below know although we use them not.
enum class ExtensionType : uint16_t {
  kServerName = 0,
  kMaxFragmentLength = 1,
  kStatusRequest = 5,
  kSupportedGroups = 10,
  kEcPointFormats = 11,
  kSignatureAlgorithms = 13,
  kUseSrtp = 14,
  kHeartbeat = 15,
  kAlpn = 16,
  kSignedCertificateTimestamp = 18,
  kClientCertificateType = 19,
  kServerCertificateType = 20,
  kPadding = 21,
  kExtendedMasterSecret = 23,
  kSessionTicket = 35,
  kPreSharedKey = 41,
  kEarlyData = 42,
  kSupportedVersions = 43,
  kCookie = 44,
  kPskKeyExchangeModes = 45,
  kCertificateAuthorities = 47,
  kOidFilters = 48,
  kPostHandshakeAuth = 49,
  kSignatureAlgorithmsCert = 50,
  kKeyShare = 51,
  kRenegotiationInfo = 0xFF01,
};

/// The messages that end in an extension block, each with its own list of what the block may hold.
enum class ExtensionMessage : uint8_t {
  kClientHello,
  /// The ServerHello of TLS 1.2 and older.
  kServerHello12,
  kServerHello,
  kHelloRetryRequest,
  kEncryptedExtensions,
  /// The block of one entry of a TLS 1.3 Certificate.
  kCertificate,
  kCertificateRequest,
  kNewSessionTicket,
};

/// "ClientHello" and the like.
std::string_view ExtensionMessageName(ExtensionMessage message);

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

/// Which rule a block broke, so that the alert can say so.
struct ExtensionFault {
  enum class Kind : uint8_t {
    /// No block holds a type twice (RFC 5246, 7.4.1.4; RFC 8446, 4.2): illegal_parameter.
    kRepeated,
    /// A type that we know, in a message that may not carry it (RFC 8446, 4.2): illegal_parameter.
    kMisplaced,
    /// An answer to what we did not ask (RFC 5246, 7.4.1.4; RFC 8446, 4.2): unsupported_extension.
    kUnasked,
  };
  Kind kind{};
  ExtensionType type{};
};

struct Extension {
  ExtensionType type{};
  ByteView body;
};

/// A block that has been read: whole extensions, in the order in which they came, each type once at most.
class ReceivedExtensions {
 public:
  std::span<const Extension> All() const { return entries.View(); }
  /// The body of the extension of that type, when it came.
  std::optional<ByteView> Find(ExtensionType type) const;
  bool Has(ExtensionType type) const { return Find(type).has_value(); }
  bool EndsWith(ExtensionType type) const { return !entries.IsEmpty() && entries.Last()->type == type; }

 private:
  friend Status ReadExtensionBlock(ByteView block, ExtensionFault& fault, ReceivedExtensions& found);
  Vector<Extension> entries;
};

/// Reads a block: whole extensions must fill it, and no type may come twice.
Status ReadExtensionBlock(ByteView block, ExtensionFault& fault, ReceivedExtensions& found);
/// Whether each extension of a block may stand in `message`. A ClientHello, a CertificateRequest and a NewSessionTicket
/// ask, and pass over a type that we do not know (RFC 8446, 4.2, 4.3.2, 4.6.1); every other message answers, and may
/// hold only what `asked` lists, and a HelloRetryRequest a cookie besides (RFC 8446, 4.2.2).
Status CheckExtensionTypes(const ReceivedExtensions& found, ExtensionMessage message, std::span<const uint16_t> asked,
                           ExtensionFault& fault);
/// Both, for a message whose kind is known before its block is read.
Status ReadExtensionBlock(ByteView block, ExtensionMessage message, std::span<const uint16_t> asked,
                          ExtensionFault& fault, ReceivedExtensions& found);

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

Status WriteUInt16Extension(ByteStream& out, ExtensionType type, uint16_t value);
Status WriteCodeListExtension(ByteStream& out, ExtensionType type, const CodeList& codes, size_t lengthWidth = 2);

// The other bodies.

/// The type of a name in server_name that is a host name (RFC 6066, 3).
inline constexpr uint8_t kHostNameType = 0;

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
