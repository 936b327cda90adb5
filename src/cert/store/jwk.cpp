/*
 * Turns the JSON text of one key into a KeyStore, along with the certificates it carries. ReadJwk
 * first looks up the key type, then visits the members one by one: ReadSelectedMember decodes
 * those that are parts of such a key and records members as attributes too. Only after that are
 * the required parts checked, the chain read back from its attribute, and the first certificate
 * compared with the key.
 */
#include "cert/store/jwk.h"

#include "cert/cert_status.h"
#include "framework/base64.h"
#include "framework/json/json_document.h"
#include "framework/table_lookup.h"
#include "framework/tokenizer.h"

namespace tamble {
namespace {

using enum KeyType;

constexpr std::pair<std::string_view, KeyType> kKeyTypes[] = {{"RSA", kRsa}, {"EC", kEc}, {"OKP", kEdDsa}};

constexpr struct {
  KeyType type;
  std::string_view name;
  CurveId id;
} kCurves[] = {
    {kEc, "P-256", CurveId::kSecp256r1},        {kEc, "P-384", CurveId::kSecp384r1},
    {kEc, "P-521", CurveId::kSecp521r1},        {kEc, "secp256k1", CurveId::kSecp256k1},
    {kEc, "BP-256", CurveId::kBrainpoolP256r1}, {kEc, "BP-384", CurveId::kBrainpoolP384r1},
    {kEc, "BP-512", CurveId::kBrainpoolP512r1}, {kEdDsa, "Ed25519", CurveId::kEd25519},
    {kEdDsa, "Ed448", CurveId::kEd448},         {kEdDsa, "X25519", CurveId::kX25519},
    {kEdDsa, "X448", CurveId::kX448},
};

KeyType KeyTypeOfName(std::string_view name) {
  const auto* row = FindRowIf(kKeyTypes, [&](const auto& entry) { return entry.first == name; });
  return row != nullptr ? row->second : kNone;
}

// Needs key.type to be set, because a curve name counts for one type only: "Ed25519" in an EC key
// finds no row and is refused.
Status SetCurve(std::string_view name, KeyStore& key) {
  const auto* curve = FindRowIf(kCurves, [&](const auto& row) { return row.type == key.type && row.name == name; });
  if (curve == nullptr) return kStoreNotOpened;
  (key.type == kEc ? key.ec : key.eddsa).curveId = curve->id;
  return kOk;
}

/// Null for a member that is no part of such a key (RFC 7518, 6; RFC 8037, 2).
ByteBufferBase* FindPart(std::string_view name, KeyStore& key) {
  // The type is part of the lookup since names recur: "d" is the exponent of an RSA key, the
  // scalar of an EC key and the private key of an OKP key.
  const struct {
    KeyType type;
    std::string_view name;
    ByteBufferBase* bytes;
  } parts[] = {
      {kRsa, "n", &key.rsa.n},
      {kRsa, "e", &key.rsa.e},
      {kRsa, "d", &key.rsa.d},
      {kRsa, "p", &key.rsa.p},
      {kRsa, "q", &key.rsa.q},
      {kRsa, "dp", &key.rsa.dP},
      {kRsa, "dq", &key.rsa.dQ},
      {kRsa, "qi", &key.rsa.qInv},
      {kEc, "x", &key.ec.Qx},
      {kEc, "y", &key.ec.Qy},
      {kEc, "d", &key.ec.d},
      {kEdDsa, "x", &key.eddsa.publicKey},
      {kEdDsa, "d", &key.eddsa.privateKey},
  };
  const auto* part = FindRowIf(parts, [&](const auto& row) { return row.type == key.type && row.name == name; });
  return part != nullptr ? part->bytes : nullptr;
}

Status ReadSelectedMember(JsonDocument& json, KeyStore& key) {
  const std::string_view name = json.SelectedNodeName();
  const std::string_view value = json.SelectedNodeValue();
  JsonType type{};
  TRY(json.SelectedNodeType(type));
  if (name == "crv" && key.IsEllipticCurve()) TRY(SetCurve(value, key));
  // Some writers give a public key `"d": null`, and those four letters would decode.
  if (ByteBufferBase* part = FindPart(name, key); part != nullptr && type == JsonType::kString) {
    TRY(part->AssignString(value));
    TRY(Base64DecodeInPlace(*part, {.urlSafe = true}));
  }

  if (key.attributeNames.IndexOf(name) != kNotFound) return kStoreNotOpened;
  ByteBuffer attribute;
  TRY(attribute.AssignAll({"JWK_", static_cast<int32_t>(type), '_', name}));
  return key.AddAttribute(attribute.Text(), value);
}

// An RSA or EC key must have its public half even if the private one is there. An OKP key may come
// with either.
bool HasRequiredParts(const KeyStore& key) {
  if (key.type == kRsa) return !key.rsa.n.IsEmpty() && !key.rsa.e.IsEmpty();
  if (key.type == kEc) return key.ec.HasPublicKey();
  return key.eddsa.IsEdwardsOrMontgomery() && (key.eddsa.HasPublicKey() || key.eddsa.HasPrivateKey());
}

/// `array` is JSON text. Decoding passes over the quotes and blanks around each element.
Status ReadChain(std::string_view array, X509CertificateList& certificates) {
  // Base64 has no comma, so a cut at each comma falls between elements: ["AAAA","BBBB"] gives
  // "AAAA" and "BBBB", still in their quotes.
  for (Tokenizer elements(Trimmed(array, "[] \t\r\n"), ","); const auto element = elements.Next();) {
    ByteBuffer der;
    TRY(der.AssignString(*element));
    TRY(Base64DecodeInPlace(der));
    TRY(AppendParsedCertificate(der, certificates));
  }
  return kOk;
}

}  // namespace

Status ReadJwk(JwkSet& set, std::string_view text) {
  JsonDocument json;
  // The options have to be set before Parse reads the text, and the path lookups below need the
  // document that it builds.
  json.BuildDOM = true;
  json.ValueCleanup = JsonOptions::kStripQuotes;
  json.RawContainerText = true;
  TRY(json.Parse(text));
  TRY(json.Finish());

  KeyStore& key = set.key;
  // Members may come in any order, while reading them depends on the type, so "kty" is fetched
  // ahead of the loop.
  key.type = json.HasXPath("/json/kty") ? KeyTypeOfName(json.SelectedNodeValue()) : kNone;
  if (key.type == kNone) return kStoreNotOpened;

  TRY(json.SetXPath("/json/"));
  // Paths count from 1, so a key of three members is visited as /json/[1] to /json/[3].
  for (size_t i = 1, count = json.SelectedChildCount(); i <= count; ++i) {
    ByteBuffer path;
    TRY(path.AssignAll({"/json/[", i, ']'}));
    TRY(json.SetXPath(path.Text()));
    TRY(ReadSelectedMember(json, key));
  }
  if (!HasRequiredParts(key)) return kStoreNotOpened;
  // The 1 is the JsonType that ReadSelectedMember put into the name, so an "x5c" of another type
  // is not taken for a chain.
  TRY(ReadChain(key.attributeValues.At(key.attributeNames.IndexOf("JWK_1_x5c")), set.certificates));
  // The key goes with the first certificate, so that certificate must hold it (RFC 7517, 4.7).
  if (set.certificates.IsEmpty()) return kOk;
  bool belongs = false;
  TRY(key.HasPublicHalf(set.certificates[0].PublicKey(), belongs));
  return belongs ? kOk : kStoreNotOpened;
}

}  // namespace tamble
