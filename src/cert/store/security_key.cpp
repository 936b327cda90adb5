/*
 * Turns a library path and a PEM block of properties into the record of a key on a PKCS #11 token.
 * Values get their names by position, and the public key property is then parsed as a certificate
 * or a bare key. The lists become the key's attributes at the end.
 */
#include "cert/store/security_key.h"

#include "cert/der/asn1_node.h"
#include "cert/keys/pem.h"
#include "cert/keys/pem_body.h"
#include "cert/keys/pkcs8.h"

namespace tamble {
namespace {

constexpr std::string_view kPublicKeyProperty = "PKCS11_PUBLIC_KEY_PEM";

/// The elements of the block's SEQUENCE. The last may be absent.
constexpr std::string_view kProperties[] = {
    "PKCS11_SLOT_ID",
    "PKCS11_SLOT_DESC",
    "PKCS11_MANUFACTURER_ID",
    "PKCS11_HARDWARE_VERSION",
    "PKCS11_FIRMWARE_VERSION",
    "PKCS11_TOKEN_LABEL",
    "PKCS11_TOKEN_MANUFACTURER_ID",
    "PKCS11_TOKEN_MODEL",
    "PKCS11_SERIAL_NUMBER",
    kPublicKeyProperty,
    "PKCS11_KEY_ID",
    "PKCS11_CERT_NAME",
    "PKCS11_PRIVATE_KEY_HANDLE",
    "PKCS11_PUBLIC_KEY_HANDLE",
    "PKCS11_CERT_SUBJECT",
};

Status ReadProperties(std::string_view text, PackedStringList& names, PackedStringList& values) {
  if (text.find_first_of("\r\n") == kNotFound) return kInvalidStore;
  TRY(names.AppendString("PKCS11_DLL_PATH"));
  // Also moves `text` past the path, so that the block is what remains.
  TRY(values.AppendString(ReadTextLine(text)));

  ByteBuffer der;
  Asn1Node fields;
  TRY(PemDecodeBlock(text, kSecurityKeyLabel, der));
  TRY(fields.ParseTree(der));
  // Of the 15 names the last is optional: 14 elements pass, 13 are refused, and a 16th is ignored.
  if (fields.ChildCount() < std::size(kProperties) - 1) return kInvalidStore;
  for (size_t i = 0; i < std::min(fields.ChildCount(), std::size(kProperties)); ++i) {
    TRY(names.AppendString(kProperties[i]));
    TRY(values.AppendBytes(fields.Child(i).Content()));
  }
  return kOk;
}

Status ReadPublicKey(std::string_view pem, SecurityKeyCertificate& token) {
  if (!pem.starts_with("-----BEGIN CERTIFICATE-----")) return ReadPemKeyInfo(token.key, pem);
  ByteBuffer der;
  TRY(PemDecodeBlock(pem, kCertificateLabel, der));
  TRY(AppendParsedCertificate(der, token.certificates));
  // Index 0 is the certificate just added only because the record arrives fresh.
  return token.key.CopyFrom(token.certificates[0].PublicKey());
}

}  // namespace

Status ReadSecurityKeyBlock(SecurityKeyCertificate& token, std::string_view text) {
  PackedStringList names;
  PackedStringList values;
  TRY(ReadProperties(text, names, values));
  TRY(ReadPublicKey(values.At(names.IndexOf(kPublicKeyProperty)), token));
  // Moved last, since the PEM text parsed above is a view into `values`.
  token.key.attributeNames = std::move(names);
  token.key.attributeValues = std::move(values);
  return kOk;
}

}  // namespace tamble
