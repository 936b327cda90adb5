/*
 * Reads, copies and writes algorithm identifiers, with extra decoding for RSASSA-PSS. Reading
 * keeps the parameters as a raw element, and for PSS also lays their fields over the defaults that
 * the PssParameters constructor set. Writing uses only the identifier and the raw parameters, so a
 * change to the decoded PSS fields does not reach the output.
 */
#include "cert/der/algorithm_identifier.h"

#include "cert/der/asn1_node.h"
#include "cert/der/oids.h"

namespace tamble {
namespace {

constexpr uint8_t kNullElement[] = {tag::kNull, 0};

/// The identifier alone. PSS parameters use this for the algorithms in them, so that they cannot nest without end.
Status ReadAlgorithmOid(const BerElement& element, Asn1Node& node, ByteBufferBase& oid) {
  // The node belongs to the caller, who can then go on to the parameters in child 1.
  TRY(node.Parse(element));
  return node.Child(0).ReadOid(oid);
}

Status ReadPssField(const BerElement& field, PssParameters& pss) {
  BerElement inner;
  ReadInnerElement(field, inner).Ignore();  // It stays missing, which fails the fields that we know.
  Asn1Node algorithm;
  switch (field.Tag()) {
    case tag::Explicit(0): return ReadAlgorithmOid(inner, algorithm, pss.hashOid);
    case tag::Explicit(1):
      TRY(ReadAlgorithmOid(inner, algorithm, pss.maskGenerationOid));
      // The node is parsed again from its own child. That works because Child() returns a view of
      // the input bytes, not of the node.
      return ReadAlgorithmOid(algorithm.Child(1), algorithm, pss.maskGenerationHashOid);
    case tag::Explicit(2): return inner.ReadInteger(pss.saltLength);
    case tag::Explicit(3): return inner.ReadInteger(pss.trailerField);
    // Fields with other tags are skipped without an error.
    default: return kOk;
  }
}

Status Write(std::string_view oid, ByteView parameters, DerWriter& writer) {
  TRY(DerOpenConstructed(writer));
  TRY(DerAppendOid(writer, oid));
  // The parameters go in as they are, so they must already be an encoded element, or empty for
  // none.
  TRY(writer.output.Append(parameters));
  return DerCloseConstructed(writer);
}

}  // namespace

Status AlgorithmIdentifier::CopyFrom(const AlgorithmIdentifier& other) {
  TRY(oid.Assign(other.oid));
  TRY(parameters.Assign(other.parameters));
  // The copy is finished before it replaces the old one, so a failure here leaves pss as it was,
  // though oid and parameters are already overwritten. A source without pss clears it.
  std::unique_ptr<PssParameters> copy;
  if (other.pss) {
    copy = MakeUnique<PssParameters>();
    TRY(copy ? copy->CopyFrom(*other.pss) : kOutOfMemory);
  }
  pss = std::move(copy);
  return kOk;
}

PssParameters::PssParameters() {
  // Both fit inside their buffers, so neither can fail.
  hashOid.AssignString(oid::kSha1).Ignore();
  maskGenerationOid.AssignString(oid::kMgf1).Ignore();
}

Status PssParameters::CopyFrom(const PssParameters& other) {
  saltLength = other.saltLength;
  trailerField = other.trailerField;
  TRY(hashOid.Assign(other.hashOid));
  TRY(maskGenerationOid.Assign(other.maskGenerationOid));
  return maskGenerationHashOid.Assign(other.maskGenerationHashOid);
}

Status ReadAlgorithmIdentifier(ByteView element, AlgorithmIdentifier& algorithm) {
  Asn1Node node;
  TRY(node.Parse(element));
  TRY(node.Child(0).ReadOid(algorithm.oid));
  // A missing child has no bytes, so absent parameters are stored as empty.
  TRY(algorithm.parameters.Assign(node.Child(1).Bytes()));
  // A record that is read again must not keep the PSS fields of its earlier algorithm.
  algorithm.pss.reset();
  if (!algorithm.oid.Equals(oid::kRsaPss)) return kOk;
  algorithm.pss = MakeUnique<PssParameters>();
  return algorithm.pss ? ReadPssParameters(algorithm.parameters, *algorithm.pss) : kOutOfMemory;
}

Status ReadPssParameters(ByteView element, PssParameters& pss) {
  if (element.empty()) return kOk;
  Asn1Node fields;
  TRY(fields.Parse(element));
  for (const BerElement& field : fields) TRY(ReadPssField(field, pss));
  return kOk;
}

Status WriteAlgorithmIdentifier(const AlgorithmIdentifier& algorithm, DerWriter& writer, bool withParameters) {
  // Empty parameters fall through to the overload below, which writes NULL if withParameters is
  // set and nothing otherwise.
  if (withParameters && !algorithm.parameters.IsEmpty())
    return Write(algorithm.oid.Text(), algorithm.parameters, writer);
  return WriteAlgorithmIdentifier(algorithm.oid.Text(), writer, withParameters);
}

Status WriteAlgorithmIdentifier(std::string_view oid, DerWriter& writer, bool withNull) {
  return Write(oid, withNull ? ByteView(kNullElement) : ByteView(), writer);
}

}  // namespace tamble
