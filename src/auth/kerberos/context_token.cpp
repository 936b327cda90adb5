#include "auth/kerberos/context_token.h"

#include "cert/der/der_writer.h"

namespace tamble {
namespace {

/// The element of the object identifier 1.2.840.113554.1.2.2.
constexpr uint8_t kMechanism[] = {tag::kOid, 9, 0x2A, 0x86, 0x48, 0x86, 0xF7, 0x12, 0x01, 0x02, 0x02};
constexpr uint8_t kTokenTag = tag::Application(0);

}  // namespace

Status WrapContextToken(ContextTokenId id, ByteView message, ByteBufferBase& token) {
  uint8_t idBytes[sizeof id];
  StoreBE(static_cast<uint16_t>(id), idBytes);
  DerWriter der;
  TRY(der.output.AssignAll({kMechanism, idBytes, message}));
  TRY(DerWrapInTag(der, kTokenTag));
  return token.Assign(der.output);
}

BerElement UnwrapContextToken(ByteView token) {
  ByteReader outer(token);
  BerElement frame;
  if (!ScanDerElement(outer, frame) || frame.Tag() != kTokenTag) return {};

  ByteReader in(frame.Content());
  BerElement mechanism;
  BerElement message;
  const bool isKerberos = ScanDerElement(in, mechanism) && EqualBytes(mechanism.Bytes(), kMechanism) &&
                          in.Skip(sizeof(ContextTokenId)).Ok() && ScanDerElement(in, message) && in.AtEnd();
  return isKerberos ? message : BerElement();
}

}  // namespace tamble
