/*
 * Writes keys as DER, or as PEM around the same bytes. The PKCS #8 writers fill a KeyInfo with the
 * OID, the encoded parameters and the encoded key, and its Write puts the common wrapper around
 * them. These writers take the parts as they are and compute nothing. The two functions at the end
 * take a whole KeyStore instead: they derive missing parts in a copy and then choose the writer by
 * type.
 */
#include "cert/keys/key_writers.h"

#include "cert/der/algorithm_identifier.h"
#include "cert/der/oids.h"
#include "cert/keys/pem.h"

namespace tamble {
namespace {

constexpr int32_t kEcPrivateKeyVersion = 1;
// Bytes rather than an integer, so that the version can lead the list given to AppendNumbers. One
// zero byte is not empty and is therefore written.
constexpr uint8_t kVersionZero[] = {0};

// An empty number is left out, not written as zero.
Status AppendNumbers(DerWriter& writer, std::initializer_list<ByteView> numbers) {
  TRY(DerOpenConstructed(writer));
  for (const ByteView number : numbers) {
    if (!number.empty()) TRY(DerAppendIntegerBytes(writer, number));
  }
  return DerCloseConstructed(writer);
}

Status AppendPkcs1Key(DerWriter& writer, const RsaKeyParts& parts, bool isPrivate) {
  if (!isPrivate) return AppendNumbers(writer, {parts.n, parts.e});
  return AppendNumbers(writer,
                       {kVersionZero, parts.n, parts.e, parts.d, parts.p, parts.q, parts.dP, parts.dQ, parts.qInv});
}

// The label is used for PEM only; DER goes out without it.
Status Deliver(const DerWriter& writer, std::string_view label, bool pem, ByteBufferBase& out) {
  return pem ? PemEncodeToBuffer(writer.output, label, out) : out.Assign(writer.output);
}

/// What differs between the algorithms in a PrivateKeyInfo or a SubjectPublicKeyInfo.
struct KeyInfo {
  Status Write(bool pem, ByteBufferBase& out) const {
    DerWriter writer;
    TRY(DerOpenConstructed(writer));
    // Version 1 announces the public key that follows the private one; without it the version is 0
    // (RFC 5958).
    if (isPrivate) TRY(DerAppendInteger(writer, publicKey.empty() ? 0 : 1));
    TRY(DerOpenConstructed(writer));
    TRY(DerAppendOid(writer, algorithm));
    // The parameters are already encoded elements, so they are appended raw. If none were set,
    // nothing is written, which is what RFC 8410 asks for Ed and X keys.
    TRY(writer.output.Append(parameters.output));
    TRY(DerCloseConstructed(writer));
    // A private key is wrapped in an OCTET STRING, a public one in a BIT STRING.
    TRY(isPrivate ? DerAppendElement(writer, key.output, tag::kOctetString) : DerAppendBitString(writer, key.output));
    // Deliberately without the count of unused bits that a BIT STRING would have.
    if (!publicKey.empty()) TRY(DerAppendElement(writer, publicKey, tag::Implicit(1)));
    TRY(DerCloseConstructed(writer));
    return Deliver(writer, isPrivate ? kPrivateKeyLabel : kPublicKeyLabel, pem, out);
  }

  // The writers below initialize this member and isPrivate by position, so these two must stay
  // first and in this order.
  std::string_view algorithm;
  bool isPrivate = false;
  DerWriter parameters;
  // The key in its own format, without the OCTET STRING or BIT STRING that Write adds.
  DerWriter key;
  /// Follows a private key.
  ByteView publicKey;
};

// The curve is not repeated here, because the algorithm identifier around this key names it.
// ReadPkcs8Ec likewise takes the curve from there.
Status AppendSec1Key(DerWriter& writer, const EcKeyParts& parts) {
  TRY(DerOpenConstructed(writer));
  TRY(DerAppendInteger(writer, kEcPrivateKeyVersion));
  TRY(DerAppendElement(writer, parts.d, tag::kOctetString));
  if (parts.HasPublicKey()) {
    ByteBuffer point;
    TRY(parts.EncodePublicPoint(false, point));
    // The [1] tag is explicit, so it encloses a complete BIT STRING instead of replacing its tag.
    TRY(DerOpenConstructed(writer, tag::Explicit(1)));
    TRY(DerAppendBitString(writer, point));
    TRY(DerCloseConstructed(writer));
  }
  return DerCloseConstructed(writer);
}

Status WritePkcs8Key(const KeyStore& key, bool pem, ByteBufferBase& out, bool publicOnly) {
  switch (key.type) {
    case KeyType::kRsa: return WriteRsaPkcs8Key(key.rsa, pem, out, publicOnly);
    case KeyType::kDsa: return WriteDsaPkcs8Key(key.dsa, pem, out, publicOnly);
    case KeyType::kEc: return WriteEcPkcs8Key(key.ec, pem, out, publicOnly);
    case KeyType::kEdDsa: return WriteEdPkcs8Key(key.eddsa, pem, out, publicOnly);
    default: return kBadKeyFormat;
  }
}

}  // namespace

Status WriteRsaPkcs1Key(const RsaKeyParts& parts, bool pem, ByteBufferBase& out) {
  DerWriter writer;
  // There is no switch for public only: parts with a private key are written as a private key.
  TRY(AppendPkcs1Key(writer, parts, parts.HasPrivateKey()));
  return Deliver(writer, parts.HasPrivateKey() ? "RSA PRIVATE KEY" : "RSA PUBLIC KEY", pem, out);
}

Status WriteRsaPkcs8Key(const RsaKeyParts& parts, bool pem, ByteBufferBase& out, bool publicOnly) {
  KeyInfo info{oid::kRsaEncryption, !publicOnly && parts.HasPrivateKey()};
  // RFC 8017 wants NULL parameters for RSA rather than absent ones, hence an empty element.
  TRY(DerAppendEmpty(info.parameters));
  TRY(AppendPkcs1Key(info.key, parts, info.isPrivate));
  return info.Write(pem, out);
}

Status WriteDsaPkcs8Key(const DsaKeyParts& parts, bool pem, ByteBufferBase& out, bool publicOnly) {
  // The key element carries just x or y, so p, q and g have to be present for the parameters.
  if (!parts.HasParameters()) return kDerWriteFailed;
  KeyInfo info{oid::kDsa, !publicOnly && parts.HasPrivateKey()};
  TRY(AppendNumbers(info.parameters, {parts.p, parts.q, parts.g}));
  // For a private key y is not stored; ReadPkcs8Dsa computes it again from x and the parameters.
  TRY(DerAppendIntegerBytes(info.key, info.isPrivate ? parts.x : parts.y));
  return info.Write(pem, out);
}

Status WriteEcPkcs8Key(const EcKeyParts& parts, bool pem, ByteBufferBase& out, bool publicOnly) {
  KeyInfo info{oid::kEcPublicKey, !publicOnly && parts.HasPrivateKey()};
  TRY(DerAppendOid(info.parameters, CurveIdToOid(parts.curveId)));
  // The public point goes in as raw bytes without a DER element of its own, since the BIT STRING
  // holds it directly.
  TRY(info.isPrivate ? AppendSec1Key(info.key, parts) : parts.EncodePublicPoint(false, info.key.output));
  return info.Write(pem, out);
}

Status WriteEdPkcs8Key(const EcKeyParts& parts, bool pem, ByteBufferBase& out, bool publicOnly) {
  if (!parts.IsEdwardsOrMontgomery()) return kFailed;
  KeyInfo info{CurveIdToOid(parts.curveId), !publicOnly && parts.HasPrivateKey()};
  if (info.isPrivate) {
    // This inner OCTET STRING ends up inside the outer one from Write, the double wrapping that
    // ReadPkcs8Edwards undoes.
    TRY(DerAppendElement(info.key, parts.privateKey, tag::kOctetString));
    // If this is empty, Write leaves the field out and keeps version 0.
    info.publicKey = parts.publicKey;
  } else {
    TRY(info.key.output.Assign(parts.publicKey));
  }
  return info.Write(pem, out);
}

Status EncodePublicKeyInfo(const KeyStore& key, ByteBufferBase& out, bool pem) {
  // Refuses X25519 and X448, which share the kEdDsa type and which WriteEdPkcs8Key itself would
  // accept.
  if (key.type == KeyType::kEdDsa && !key.eddsa.IsEdDsaCurve()) return kFailed;
  // A store without a key becomes an empty SEQUENCE, the two bytes 30 00, and not a failure.
  if (key.type == KeyType::kNone) {
    DerWriter writer;
    TRY(DerAppendEmpty(writer, tag::kSequence));
    return Deliver(writer, kPublicKeyLabel, pem, out);
  }
  KeyStore publicKey;
  // Derives the public half if the key holds only its private one, and keeps the secret out of
  // what is written.
  TRY(key.ExportPublicKey(publicKey));
  return WritePkcs8Key(publicKey, pem, out, true);
}

Status KeyStore::EncodePrivateKey(ByteBufferBase& out, bool pem) const {
  KeyStore complete;
  TRY(complete.CopyFrom(*this));
  // Completion runs on the copy because the method is const; it supplies CRT numbers or a public
  // key that the source lacks. If it fails, the key counts as unusable and gives the same status
  // as a missing one. Attributes are not written.
  if (!HasPrivateKey() || complete.CompleteParts().Failed()) return kNoPrivateKey;
  return WritePkcs8Key(complete, pem, out, false);
}

}  // namespace tamble
