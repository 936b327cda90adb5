// A fuzzed leaf and fuzzed issuers, linked into a chain and judged: key purposes, name constraints, path lengths.
//
// The input is a row of pieces, each a 16-bit big-endian length and that many bytes. A piece that decodes as a
// certificate joins the chain; any other gives the last certificate an extension whose kind its first byte picks and
// whose value is the rest, so that the values are fuzzed whole even where no signature could hold them. The chain runs
// from the leaf to the last certificate, which is trusted.

#include "cert/der/der_writer.h"
#include "cert/der/oids.h"
#include "cert/verify/chain_builder.h"
#include "cert/verify/chain_judgement.h"
#include "cert/verify/issuer_constraints.h"
#include "cert/verify/name_constraints.h"
#include "framework/byte_reader.h"

namespace {

using namespace tamble;

constexpr std::string_view kExtensionKinds[] = {oid::kNameConstraints, oid::kExtendedKeyUsage, oid::kSubjectAltName,
                                                oid::kBasicConstraints, oid::kKeyUsage};
constexpr size_t kMostCertificates = 8;

Status AddExtension(X509Certificate& certificate, ByteView piece) {
  const uint8_t kind = piece[0];
  X509Extension extension;
  TRY(extension.oid.AssignString(kExtensionKinds[(kind & 0x7F) % std::size(kExtensionKinds)]));
  extension.critical = (kind & 0x80) != 0;
  DerWriter writer;
  TRY(DerAppendElement(writer, piece.subspan(1), tag::kOctetString));
  TRY(extension.value.Assign(writer.output.View()));
  // A second one of a kind would not have decoded, so it takes the place of the first.
  X509ExtensionList& extensions = certificate.tbs.extensions;
  for (size_t i = extensions.Count(); i-- > 0;) {
    if (extensions[i].oid.Equals(extension.oid)) extensions.RemoveAt(i);
  }
  X509Extension* added = extensions.AppendNew();
  return added != nullptr ? added->CopyFrom(extension) : kOutOfMemory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ByteReader in({data, size});
  X509CertificateList chain;
  ByteView piece;
  while (chain.Count() < kMostCertificates && in.ReadVector16(piece).Ok() && !piece.empty()) {
    if (AppendParsedCertificate(piece, chain).Ok()) continue;
    chain.Truncate(chain.Count() - 1);  // It was partly filled.
    if (!chain.IsEmpty()) AddExtension(*chain.Last(), piece).Ignore();
  }
  if (chain.IsEmpty()) return 0;

  ByteBuffer text;
  for (const std::string_view purpose : {oid::kServerAuth, oid::kClientAuth}) {
    JudgeChain(chain, chain.Count(), purpose, text).Ignore();
  }
  for (size_t i = 1; i < chain.Count(); ++i) {
    MayIssue(chain[i], chain);
    PermitsNames(chain[i], chain[0], true);
  }
  X509CertificateList trusted;
  X509CertificateList built;
  if (trusted.AppendCopy(*chain.Last()).Ok() && BuildCertificateChain(chain[0], chain, trusted, built).Ok()) {
    JudgeChain(built, built.Count(), oid::kServerAuth, text).Ignore();
  }
  return 0;
}
