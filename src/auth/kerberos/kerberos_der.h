#pragma once

// What all Kerberos messages are made of (RFC 4120, 5): SEQUENCEs whose fields carry explicit numbers, and the few
// structures that recur in them.

#include "auth/kerberos/kerberos_crypto.h"
#include "cert/der/asn1_node.h"
#include "cert/der/der_writer.h"

namespace tamble {

inline constexpr int32_t kKerberosVersion = 5;

/// The APPLICATION tags; those of whole messages are also their msg-type.
enum class MessageType : uint8_t {
  kAuthenticator = 2,
  kAsReq = 10,
  kAsRep = 11,
  kTgsReq = 12,
  kTgsRep = 13,
  kApReq = 14,
  kApRep = 15,
  kEncApRepPart = 27,
  kError = 30,
};

constexpr uint8_t TagOf(MessageType type) { return tag::Application(static_cast<uint8_t>(type)); }

enum class NameType : int32_t { kUnknown = 0, kPrincipal = 1, kServiceInstance = 2 };

/// A view of a SEQUENCE whose fields are found by their numbers.
class KerberosFields {
 public:
  Status Parse(const BerElement& sequence) { return fields.Parse(sequence); }
  /// Of the first element of `bytes`, an APPLICATION tag around the SEQUENCE. What follows it is ignored.
  Status ParseMessage(ByteView bytes);

  size_t Count() const { return fields.ChildCount(); }
  /// What the field holds; a missing element when it is absent or malformed.
  BerElement operator[](uint8_t number) const;
  /// Whether the field holds that INTEGER.
  bool Holds(uint8_t number, int32_t value) const;

 private:
  Asn1Node fields;
};

// The readers give views of the parsed bytes.

struct EncryptedData {
  EncType type = EncType::kNone;
  /// 0 when absent.
  int32_t keyVersion = 0;
  ByteView cipher;
};

struct EncryptionKey {
  EncType type = EncType::kNone;
  ByteView bytes;
};

Status ReadEncType(const BerElement& integer, EncType& type);
Status ParseEncryptedData(const BerElement& element, EncryptedData& data);
Status ParseEncryptionKey(const BerElement& element, EncryptionKey& key, Component& errors);
/// Gives the components, and passes over the name type.
Status ParsePrincipalName(const BerElement& element, Asn1Node& components, Component& errors);

/// The one or two components of a name: it is split once, at its first '/' or else at its first '@'.
SplitText SplitPrincipalName(std::string_view name);

// The writers append one numbered field.

/// A primitive element.
Status EncodeField(DerWriter& der, uint8_t number, uint8_t tag, ByteView content);
/// An element that is encoded already.
Status EncodeElement(DerWriter& der, uint8_t number, ByteView element);
Status EncodeInteger(DerWriter& der, uint8_t number, int32_t value);
/// KerberosFlags: a BIT STRING of 32 bits.
Status EncodeFlags(DerWriter& der, uint8_t number, uint32_t flags);
Status EncodePrincipalName(DerWriter& der, uint8_t number, NameType type, std::string_view name);
/// SEQUENCE { [0] INTEGER, [1] OCTET STRING }, the shape of an EncryptionKey and of a Checksum.
Status EncodeTypedBytes(DerWriter& der, uint8_t number, int32_t type, ByteView bytes);
Status EncodeEncryptionKey(DerWriter& der, uint8_t number, const EncryptionKey& key);

/// Start and end a field that holds a SEQUENCE.
Status OpenSequenceField(DerWriter& der, uint8_t number);
Status CloseSequenceField(DerWriter& der);

/// The fields pvno and msg-type, from `firstNumber` on.
Status EncodeMessageHeader(DerWriter& der, uint8_t firstNumber, MessageType type);
/// Puts all that has been written into a SEQUENCE, and that into the APPLICATION tag.
Status FinishMessage(DerWriter& der, MessageType type);

/// Encrypts `plaintext`, and gives the whole EncryptedData element, without a key version.
Status EncodeEncryptedData(const EncryptionKey& key, KeyUsage usage, ByteView plaintext, ByteBufferBase& element,
                           Component& errors);

/// A random number of at most 31 bits, for a nonce or a first sequence number.
Status RandomNumber(int bits, int32_t& number);
inline Status RandomSequenceNumber(int32_t& number) { return RandomNumber(31, number); }

}  // namespace tamble
