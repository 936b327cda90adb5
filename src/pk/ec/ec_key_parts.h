#pragma once

#include <string_view>

#include "framework/byte_buffer.h"
#include "pk/ec/curve_id.h"
#include "pk/ec/ec_curve.h"
#include "pk/ec/ec_status.h"
#include "pk/key_parts.h"

namespace tamble {

/// A key on any curve. Weierstrass curves use the big-endian numbers d, Qx and Qy; the Edwards and Montgomery curves
/// use the two key strings of RFC 7748 and RFC 8032.
struct EcKeyParts : KeyParts {
  EcKeyParts() : KeyParts(KeyKind::kEc) {}

  void Clear();
  /// Without `includePrivate` the private key that this record holds stays as it is.
  Status Assign(const EcKeyParts& source, bool includePrivate);
  Status CopyFrom(const EcKeyParts& source) { return Assign(source, true); }

  bool HasPublicKey() const { return IsEdwardsOrMontgomery() ? !publicKey.IsEmpty() : !Qx.IsEmpty() && !Qy.IsEmpty(); }
  bool HasPrivateKey() const { return !PrivateKeyData().empty(); }
  ByteView PrivateKeyData() const { return IsEdwardsOrMontgomery() ? privateKey.View() : d.View(); }

  bool IsEdDsaCurve() const { return curveId == CurveId::kEd25519 || curveId == CurveId::kEd448; }
  bool IsCurve25519Family() const { return curveId == CurveId::kEd25519 || curveId == CurveId::kX25519; }
  bool IsCurve448Family() const { return curveId == CurveId::kEd448 || curveId == CurveId::kX448; }
  bool IsEdwardsOrMontgomery() const { return IsCurve25519Family() || IsCurve448Family(); }
  bool IsSecpCurve() const { return CurveIdToName(curveId).starts_with("secp"); }

  /// For an unknown identifier the curve becomes kUnknown and the result is kFailed.
  Status SetCurveByOid(std::string_view oid);
  /// Null for an unknown curve.
  const EcCurve* GetCurve() const { return FindBuiltinCurve(CurveIdToDomainId(curveId)); }

  /// Qx and Qy to and from an encoded point (SEC 1, 2.3.3); infinity empties both. Any fault is kInvalidEcKey.
  Status EncodePublicPoint(bool compressed, ByteBufferBase& out) const;
  Status DecodePublicPoint(ByteView encoded);

  SecureByteBuffer d;
  ByteBuffer Qx;
  ByteBuffer Qy;
  CurveId curveId = CurveId::kSecp256r1;
  ByteBuffer publicKey;
  SecureByteBuffer privateKey;
};

/// Whether an engine can load the key: its curve is set, it has a public or a private key, and key strings have the
/// curve's length. Points are checked against their curve where they are used.
bool ValidateEcKeyParts(const EcKeyParts& parts);

}  // namespace tamble
