#pragma once

// The messages of OCSP (RFC 6960). Times are in kCertificateTimeFormat.

#include "cert/verify/verify_status.h"
#include "cert/x509/x509_certificate.h"

namespace tamble {

inline constexpr std::string_view kInvalidOcspResponse = "Invalid response";

enum class OcspCertStatus { kGood, kRevoked, kUnknown };

/// What a responder says about one certificate.
struct OcspSingleResponse {
  /// The whole element.
  ByteBuffer certId;
  OcspCertStatus status = OcspCertStatus::kUnknown;
  ByteBuffer revocationTime;
  int32_t revocationReason = 0;
  ByteBuffer thisUpdate;
  ByteBuffer nextUpdate;
  X509ExtensionList extensions;
};

struct OcspResponse {
  /// The text of a name, or a key hash in lower-case hex.
  ByteBuffer responderId;
  ByteBuffer producedAt;
  /// In the order of the request.
  ObjectArray<OcspSingleResponse> singleResponses;
  X509ExtensionList extensions;
};

/// One request and its answer. It borrows the certificates and the key.
struct OcspExchange {
  /// Records the text, and gives kCertificateRefused.
  Status Fail(TextPieces text) {
    errorText.AssignAll(text).Ignore();
    return kCertificateRefused;
  }

  const X509Certificate* issuer = nullptr;
  /// Those that are asked about.
  Vector<const X509Certificate*> certificates;
  /// A nonce among them must come back.
  X509ExtensionList requestExtensions;
  std::string_view hashName = "SHA1";
  /// See WriteGeneralName; empty for none.
  std::string_view requestorName;
  /// With both, the request is signed.
  const X509Certificate* signer = nullptr;
  const KeyStore* signerKey = nullptr;

  PackedStringList requestCertIds;
  /// To be believed only after ReadOcspResponse has succeeded.
  OcspResponse response;
  /// Empty after a failure to decode.
  ByteBuffer errorText;
};

// ocsp_request.cpp

/// Replaces `request`, and the exchange's `requestCertIds`.
Status WriteOcspRequest(OcspExchange& exchange, ByteBuffer& request);

/// Appends the hash of the bits of the certificate's public key.
Status HashPublicKey(std::string_view hashName, const X509Certificate& certificate, ByteBuffer& hash);

// ocsp_response.cpp

/// kOk only for an answer to this very request that the issuer, or its responder, has signed.
Status ReadOcspResponse(OcspExchange& exchange, ByteView der);

}  // namespace tamble
