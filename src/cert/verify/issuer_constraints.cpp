/*
 * Decides from a certificate's extensions whether it may issue the chain below it and whether it
 * may serve a given purpose. MayIssue and KeepsPathLength both decode the basic constraints and
 * count intermediates through FitsPathLength, but only MayIssue also asks for the CA flag and the
 * key usage. AllowsPurpose stands apart and reads the extended key usage alone.
 */
#include "cert/verify/issuer_constraints.h"

#include "cert/der/asn1_node.h"
#include "cert/der/oids.h"
#include "cert/verify/chain_builder.h"

namespace tamble {
namespace {

// The defaults describe a certificate without the extension: not a CA, so MayIssue refuses it, and
// no limit on the path, so KeepsPathLength accepts it.
struct BasicConstraints {
  bool isCa = false;
  int32_t pathLength = INT32_MAX;
};

Status ReadBasicConstraints(const X509Certificate& certificate, BasicConstraints& constraints) {
  if (!HasExtension(certificate, oid::kBasicConstraints)) return kOk;
  Asn1Node node;
  TRY(node.ParseAs(tag::kSequence, FindExtensionValue(certificate, oid::kBasicConstraints)));
  Asn1Node::Iterator fields = node.begin();
  const ByteView isCa = fields.TakeIf(tag::kBoolean).Content();
  constraints.isCa = isCa.size() == 1 && isCa[0] != 0;
  if (const BerElement length = fields.TakeIf(tag::kInteger); length.IsPresent()) {
    // A length that does not fit is as good as none.
    TRY(length.ReadCount(constraints.pathLength));
  }
  // Anything left over is an error. This also catches fields in the wrong order: with the length
  // before the flag, the flag is still there at the end.
  return fields == node.end() ? kOk : kDerBadContent;
}

/// keyCertSign, bit 5, counts only within the length of the string: a bit beyond it is not there (X.690, 8.6.2).
bool UsageAllowsSigningCertificates(const X509Certificate& certificate) {
  // Bits count from the most significant, so bit 5 of the first byte is 0x80 >> 5 = 0x04. A first
  // byte of 0x06 with 7 bits in use passes; requiring more than 5 bits also ensures that bits[0]
  // exists.
  constexpr uint8_t kKeyCertSign = 0x04;
  constexpr size_t kKeyCertSignBit = 5;
  if (!HasExtension(certificate, oid::kKeyUsage)) return true;
  ByteReader in(FindExtensionValue(certificate, oid::kKeyUsage));
  BerElement usage;
  ByteView bits;
  size_t bitCount = 0;
  return ScanBerElement(in, usage) && usage.ReadBitString(bits, &bitCount).Ok() && bitCount > kKeyCertSignBit &&
         (bits[0] & kKeyCertSign) != 0;
}

/// Neither the leaf nor a self-issued certificate counts.
bool FitsPathLength(const BasicConstraints& constraints, const X509CertificateList& chain, size_t count) {
  int32_t intermediates = 0;
  // Index 0 is the leaf. With a path length of 0, a count of 1 fits, while a count of 2 fits only
  // if chain[1] is self-issued.
  for (size_t i = 1; i < count; ++i) intermediates += IsSelfIssued(chain[i]) ? 0 : 1;
  return intermediates <= constraints.pathLength;
}

}  // namespace

bool MayIssue(const X509Certificate& issuer, const X509CertificateList& below) {
  BasicConstraints constraints;
  return ReadBasicConstraints(issuer, constraints).Ok() && constraints.isCa &&
         FitsPathLength(constraints, below, below.Count()) && UsageAllowsSigningCertificates(issuer);
}

bool KeepsPathLength(const X509Certificate& issuer, const X509CertificateList& chain, size_t count) {
  BasicConstraints constraints;
  return ReadBasicConstraints(issuer, constraints).Ok() && FitsPathLength(constraints, chain, count);
}

bool AllowsPurpose(const X509Certificate& certificate, std::string_view purpose) {
  if (!HasExtension(certificate, oid::kExtendedKeyUsage)) return true;
  Asn1Node purposes;
  if (purposes.ParseAs(tag::kSequence, FindExtensionValue(certificate, oid::kExtendedKeyUsage), 1).Failed()) {
    return false;
  }
  bool allowed = false;
  for (const BerElement& listed : purposes) {
    ByteBuffer oid;
    if (listed.ReadOid(oid).Failed()) return false;
    // No early return on a match: a malformed entry later in the list must still refuse the
    // certificate. An empty list allows nothing.
    allowed |= oid.Equals(purpose) || oid.Equals(oid::kAnyExtendedKeyUsage);
  }
  return allowed;
}

}  // namespace tamble
