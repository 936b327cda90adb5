#include "auth/kerberos/kerberos_der.h"

#include "crypto/random.h"

namespace tamble {

Status KerberosFields::ParseMessage(ByteView bytes) {
  Asn1Node message;
  TRY(message.Parse(bytes));
  return Parse(message.Child(0));
}

BerElement KerberosFields::operator[](uint8_t number) const {
  for (const BerElement& field : fields) {
    BerElement inner;
    if (field.Tag() == tag::Explicit(number) && ReadInnerElement(field, inner).Ok()) return inner;
  }
  return {};
}

bool KerberosFields::Holds(uint8_t number, int32_t value) const {
  int32_t found = 0;
  return (*this)[number].ReadInteger(found).Ok() && found == value;
}

Status ReadEncType(const BerElement& integer, EncType& type) {
  int32_t number = 0;
  TRY(integer.ReadInteger(number));
  type = EncType{number};
  return kOk;
}

Status ParseEncryptedData(const BerElement& element, EncryptedData& data) {
  enum : uint8_t { kEtype, kKvno, kCipher };
  KerberosFields fields;
  TRY(fields.Parse(element));
  TRY(ReadEncType(fields[kEtype], data.type));
  if (fields[kKvno].IsPresent()) TRY(fields[kKvno].ReadInteger(data.keyVersion));
  return fields[kCipher].ReadContent(data.cipher);
}

Status ParseEncryptionKey(const BerElement& element, EncryptionKey& key, Component& errors) {
  enum : uint8_t { kKeyType, kKeyValue, kFieldCount };
  KerberosFields fields;
  TRY(fields.Parse(element));
  if (fields.Count() != kFieldCount) return errors.SetError(kKerberosInvalid, "Invalid EncryptionData");
  TRY(ReadEncType(fields[kKeyType], key.type));
  return fields[kKeyValue].ReadContent(key.bytes);
}

Status ParsePrincipalName(const BerElement& element, Asn1Node& components, Component& errors) {
  enum : uint8_t { kNameType, kNameString, kFieldCount };
  KerberosFields fields;
  TRY(fields.Parse(element));
  if (fields.Count() != kFieldCount) return errors.SetError(kKerberosInvalid, "Invalid PrincipalName");
  return components.Parse(fields[kNameString]);
}

SplitText SplitPrincipalName(std::string_view name) { return SplitAtChar(name, Contains(name, '/') ? '/' : '@'); }

Status EncodeField(DerWriter& der, uint8_t number, uint8_t tag, ByteView content) {
  TRY(DerOpenConstructed(der, tag::Explicit(number)));
  TRY(DerAppendElement(der, content, tag));
  return DerCloseConstructed(der);
}

Status EncodeElement(DerWriter& der, uint8_t number, ByteView element) {
  return DerAppendElement(der, element, tag::Explicit(number));
}

Status EncodeInteger(DerWriter& der, uint8_t number, int32_t value) {
  TRY(DerOpenConstructed(der, tag::Explicit(number)));
  TRY(DerAppendInteger(der, value));
  return DerCloseConstructed(der);
}

Status EncodeFlags(DerWriter& der, uint8_t number, uint32_t flags) {
  uint8_t content[1 + sizeof flags];  // The first byte counts the unused bits.
  StoreBE(flags, content);
  return EncodeField(der, number, tag::kBitString, content);
}

Status EncodePrincipalName(DerWriter& der, uint8_t number, NameType type, std::string_view name) {
  const SplitText components = SplitPrincipalName(name);
  TRY(OpenSequenceField(der, number));
  TRY(EncodeInteger(der, 0, static_cast<int32_t>(type)));
  TRY(OpenSequenceField(der, 1));
  TRY(DerAppendElement(der, AsBytes(components.before), tag::kGeneralString));
  if (components.found) TRY(DerAppendElement(der, AsBytes(components.after), tag::kGeneralString));
  TRY(CloseSequenceField(der));
  return CloseSequenceField(der);
}

Status EncodeTypedBytes(DerWriter& der, uint8_t number, int32_t type, ByteView bytes) {
  TRY(OpenSequenceField(der, number));
  TRY(EncodeInteger(der, 0, type));
  TRY(EncodeField(der, 1, tag::kOctetString, bytes));
  return CloseSequenceField(der);
}

Status EncodeEncryptionKey(DerWriter& der, uint8_t number, const EncryptionKey& key) {
  return EncodeTypedBytes(der, number, static_cast<int32_t>(key.type), key.bytes);
}

Status OpenSequenceField(DerWriter& der, uint8_t number) {
  TRY(DerOpenConstructed(der, tag::Explicit(number)));
  return DerOpenConstructed(der);
}

Status CloseSequenceField(DerWriter& der) { return DerCloseSeveral(der, 2); }

Status EncodeMessageHeader(DerWriter& der, uint8_t firstNumber, MessageType type) {
  TRY(EncodeInteger(der, firstNumber, kKerberosVersion));
  return EncodeInteger(der, firstNumber + 1, static_cast<int32_t>(type));
}

Status FinishMessage(DerWriter& der, MessageType type) {
  TRY(DerWrapInTag(der, tag::kSequence));
  return DerWrapInTag(der, TagOf(type));
}

Status EncodeEncryptedData(const EncryptionKey& key, KeyUsage usage, ByteView plaintext, ByteBufferBase& element,
                           Component& errors) {
  ByteBuffer cipher;
  TRY(KerberosEncrypt(key.type, plaintext, key.bytes, usage, cipher, errors));
  DerWriter der;
  TRY(EncodeInteger(der, 0, static_cast<int32_t>(key.type)));
  TRY(EncodeField(der, 2, tag::kOctetString, cipher));
  TRY(DerWrapInTag(der, tag::kSequence));
  return element.Assign(der.output);
}

Status RandomNumber(int bits, int32_t& number) {
  uint8_t bytes[sizeof number];
  TRY(FillRandom(bytes));
  number = static_cast<int32_t>(LoadBE32(bytes) >> (32 - bits));
  return kOk;
}

}  // namespace tamble
