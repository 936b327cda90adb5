/*
 * Decodes an OCSP response and accepts it only if it is signed by the issuer or its appointed
 * responder and matches the request. ReadOcspResponse checks the outer status and type, then
 * ReadBasicOcspResponse fills the exchange's response, compares the nonce, finds the signer and
 * verifies the signature. The comparison with the recorded certificate IDs comes last. The
 * response is filled before it is verified, so its content counts only once the whole call has
 * returned kOk. Failures of meaning leave a text in the exchange, and failures to decode leave it
 * empty.
 */
#include "cert/der/asn1_node.h"
#include "cert/der/asn1_time.h"
#include "cert/der/oids.h"
#include "cert/verify/chain_builder.h"
#include "cert/verify/ocsp.h"
#include "cert/x509/name.h"
#include "cert/x509/name_compare.h"
#include "framework/hex.h"
#include "framework/tokenizer.h"

namespace tamble {
namespace {

// Good and unknown have no content, so their tags are primitive. Revoked holds a sequence under
// tag [1], which makes its tag a constructed one.
constexpr uint8_t kGoodTag = tag::Implicit(0);
constexpr uint8_t kRevokedTag = tag::Explicit(1);
constexpr uint8_t kUnknownTag = tag::Implicit(2);
constexpr uint8_t kResponderNameTag = tag::Explicit(1);
constexpr uint8_t kResponderKeyTag = tag::Explicit(2);

// The standard assigns no meaning to 4, so that code is reported as "Unknown response status: 4".
constexpr std::pair<int32_t, std::string_view> kResponseStatusTexts[] = {
    {1, "Illegal confirmation request"}, {2, "Internal error in issuer"}, {3, "Try again later"},
    {5, "Must sign the request"},        {6, "Request unauthorized"},
};

// Serves both a single response and the response data, since each ends with its extensions under
// [1]. The fields before them must already have been taken from the iterator.
Status ReadOptionalExtensions(Asn1Node::Iterator& fields, X509ExtensionList& extensions) {
  const BerElement wrapper = fields.TakeIf(tag::Explicit(1));
  return wrapper.IsPresent() ? ReadExtensionList(wrapper.Content(), extensions) : kOk;
}

Status ReadRevokedInfo(const BerElement& element, OcspSingleResponse& single) {
  Asn1Node info;
  // The [1] replaces the tag of the sequence, so the element is parsed directly and its children
  // are the time and the optional reason.
  TRY(info.Parse(element));
  TRY(DecodeAsn1Time(info.Child(0), single.revocationTime));
  // Without a reason, revocationReason keeps its 0.
  if (info.ChildCount() != 2) return kOk;
  BerElement reason;
  TRY(ReadInnerElement(info.Child(1), reason));
  return reason.ReadInteger(single.revocationReason, tag::kEnumerated);
}

Status ReadCertStatus(OcspExchange& exchange, const BerElement& element, OcspSingleResponse& single) {
  switch (element.Tag()) {
    case kGoodTag: single.status = OcspCertStatus::kGood; return kOk;
    case kRevokedTag: single.status = OcspCertStatus::kRevoked; return ReadRevokedInfo(element, single);
    case kUnknownTag: single.status = OcspCertStatus::kUnknown; return kOk;
    default: return exchange.Fail({"Unknown CertStatus"});
  }
}

Status ReadSingleResponse(OcspExchange& exchange, const BerElement& element, OcspSingleResponse& single) {
  Asn1Node node;
  TRY(node.Parse(element, 3));
  Asn1Node::Iterator fields = node.begin();
  // Kept with its tag and length, because AnswersTheRequest compares it with the whole encoded ID
  // of the request.
  TRY(fields.Take().ReadWhole(single.certId));
  TRY(ReadCertStatus(exchange, fields.Take(), single));
  TRY(DecodeAsn1Time(fields.Take(), single.thisUpdate));
  if (const BerElement wrapper = fields.TakeIf(tag::Explicit(0)); wrapper.IsPresent()) {
    BerElement time;
    TRY(ReadInnerElement(wrapper, time));
    TRY(DecodeAsn1Time(time, single.nextUpdate));
  }
  return ReadOptionalExtensions(fields, single.extensions);
}

Status ReadResponderId(OcspExchange& exchange, const BerElement& element) {
  if (element.Tag() != kResponderNameTag && element.Tag() != kResponderKeyTag) {
    return exchange.Fail({"Unknown ResponderID"});
  }
  BerElement id;
  TRY(ReadInnerElement(element, id));
  ByteBuffer& text = exchange.response.responderId;
  // Both forms end up as text in one field, which IsNamedResponder compares with a certificate's
  // subject and with its key hash. AppendHex adds to what is there, so this relies on
  // ReadOcspResponse having reset the response.
  return element.Tag() == kResponderNameTag ? NameDerToText(id.Bytes(), text) : AppendHex(text, id.Content());
}

Status ReadResponseData(OcspExchange& exchange, const BerElement& element) {
  OcspResponse& response = exchange.response;
  Asn1Node node;
  TRY(node.Parse(element));
  Asn1Node::Iterator fields = node.begin();
  // The optional version is taken and dropped; otherwise the next Take would return it in place of
  // the responder ID.
  fields.TakeIf(tag::Explicit(0));
  TRY(ReadResponderId(exchange, fields.Take()));
  TRY(DecodeAsn1Time(fields.Take(), response.producedAt));

  Asn1Node singles;
  TRY(singles.Parse(fields.Take()));
  for (const BerElement& item : singles) {
    OcspSingleResponse* single = response.singleResponses.AppendNew();
    TRY(single != nullptr ? ReadSingleResponse(exchange, item, *single) : kOutOfMemory);
  }
  return ReadOptionalExtensions(fields, response.extensions);
}

// The key hash of a responder ID is SHA-1 by definition, whatever hash the exchange uses for its
// certificate IDs.
bool IsNamedResponder(const X509Certificate& certificate, std::string_view responderId) {
  ByteBuffer hash;
  return NamesEqualIgnoreCase(certificate.tbs.subject.Text(), responderId) ||
         (HashPublicKey("SHA1", certificate, hash).Ok() && HexEncodeInPlace(hash, true).Ok() &&
          hash.Equals(responderId));
}

/// Leaves `responder` empty when the answer does not carry its certificate.
Status FindResponder(const BerElement& certs, std::string_view responderId, X509Certificate& responder) {
  if (!certs.IsPresent()) return kOk;
  Asn1Node list;
  TRY(list.Parse(certs.Content()));
  for (const BerElement& element : list) {
    TRY(ParseX509Certificate(element.Bytes(), responder));
    if (IsNamedResponder(responder, responderId)) return kOk;
  }
  // The loop parses into `responder` each time, so without a match it still holds the last
  // certificate of the list. The caller looks at `der` alone to tell whether one was found.
  responder.der.Clear();
  return kOk;
}

// The usage must be listed by name: a certificate without the extension, or with only
// anyExtendedKeyUsage, does not qualify.
bool HasOcspSigningUsage(const X509Certificate& certificate) {
  ByteBuffer text;
  PackedStringList usages;
  return certificate.ExtendedKeyUsageText(text).Ok() && SplitTrimmed(text.Text(), ',', usages).Ok() &&
         usages.IndexOf(oid::kOcspSigning) != kNotFound;
}

/// The issuer itself, or one that it has appointed (RFC 6960, 4.2.2.2).
Status CheckResponderCertificate(OcspExchange& exchange, const X509Certificate& responder) {
  const X509Certificate& issuer = *exchange.issuer;
  // The issuer is recognised by its key, so another certificate for the same key passes as well. A
  // different key needs the OCSP signing usage, current validity and the issuer's signature.
  if (responder.tbs.publicKeyDer.Equals(issuer.tbs.publicKeyDer)) return kOk;
  const bool appointed = HasOcspSigningUsage(responder) && IsValidNow(responder) &&
                         NamesEqualIgnoreCase(responder.tbs.issuer.Text(), issuer.tbs.subject.Text()) &&
                         VerifyIssuedSignature(responder, issuer).Ok();
  return appointed ? kOk : exchange.Fail({"Untrusted certificate is used to sign the response"});
}

Status ReadBasicOcspResponse(OcspExchange& exchange, ByteView der) {
  Asn1Node fields;
  AlgorithmIdentifier algorithm;
  ByteView signature;
  TRY(fields.Parse(der, 3));
  TRY(ReadAlgorithmIdentifier(fields.Child(1).Bytes(), algorithm));
  TRY(fields.Child(2).ReadBitString(signature));
  TRY(ReadResponseData(exchange, fields.Child(0)));

  const ByteView nonce = FindListExtensionValue(exchange.requestExtensions, oid::kOcspNonce);
  // Compared only if the request carried a nonce. An answer without one then yields an empty
  // value, which differs and is refused.
  if (!nonce.empty() && !EqualBytes(nonce, FindListExtensionValue(exchange.response.extensions, oid::kOcspNonce))) {
    return exchange.Fail({"Invalid Nonce response"});
  }

  // The misspelling is deliberate.
  if (exchange.issuer == nullptr)
    return exchange.Fail({"No certificate founded to verify the signature of the response"});
  X509Certificate responder;
  TRY(FindResponder(fields.Child(3), exchange.response.responderId.Text(), responder));
  // An answer without its signer's certificate is taken to be signed by the issuer; if it was not,
  // the signature check below fails. The issuer was tested for null above, as this line and
  // CheckResponderCertificate both dereference it.
  const X509Certificate& signer = responder.der.IsEmpty() ? *exchange.issuer : responder;
  TRY(CheckResponderCertificate(exchange, signer));
  // The signature covers the response data with its tag and length, hence Bytes() and not
  // Content().
  const Status status = VerifyWithKeyStore(signer.PublicKey(), signature, fields.Child(0).Bytes(), algorithm);
  return status.Ok() ? kOk : exchange.Fail({"Invalid signature value"});
}

Status CheckResponseStatus(OcspExchange& exchange, const BerElement& element) {
  int32_t status = 0;
  TRY(element.ReadInteger(status, tag::kEnumerated));
  if (status == 0) return kOk;
  for (const auto& [code, text] : kResponseStatusTexts) {
    if (code == status) return exchange.Fail({text});
  }
  return exchange.Fail({"Unknown response status: ", status});
}

// Count, order and bytes must all agree: a request for A and B is not answered by B and A, nor by
// A alone.
bool AnswersTheRequest(const OcspExchange& exchange) {
  const auto& singles = exchange.response.singleResponses;
  return std::equal(singles.begin(), singles.end(), exchange.requestCertIds.begin(), exchange.requestCertIds.end(),
                    [](const OcspSingleResponse& single, std::string_view id) { return single.certId.Equals(id); });
}

}  // namespace

Status ReadOcspResponse(OcspExchange& exchange, ByteView der) {
  // An exchange may be used again, so old answers must go first: single responses are appended,
  // and a leftover text would hide a failure to decode.
  exchange.response = {};
  exchange.errorText.Clear();
  Asn1Node fields;
  TRY(fields.Parse(der));
  // Comes before the test for the response bytes, because an error response has none and would
  // otherwise lose its own message.
  TRY(CheckResponseStatus(exchange, fields.Child(0)));
  if (!fields.Child(1).IsPresent()) return exchange.Fail({"ResponseTypes field is missed"});

  Asn1Node responseBytes;
  ByteBuffer type;
  TRY(responseBytes.Parse(fields.Child(1).Content(), 2));
  TRY(responseBytes.Child(0).ReadOid(type));
  if (!type.Equals(oid::kOcspBasic)) return exchange.Fail({"Unknown ResponseType: ", type});
  // The octet string's content is itself the DER of the basic response.
  TRY(ReadBasicOcspResponse(exchange, responseBytes.Child(1).Content()));
  return AnswersTheRequest(exchange) ? kOk : exchange.Fail({kInvalidOcspResponse});
}

}  // namespace tamble
