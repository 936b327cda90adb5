// The two verifiers of a peer's certificate, and an OCSP exchange, without a handshake around them.

#include "cert/platform/platform_verification.h"
#include "cert/verify/ocsp.h"
#include "net/revocation_fetch.h"
#include "support/driver/driver.h"

namespace tamble::driver {
namespace {

struct Verifier : Component, Subject {
  Verifier() : Subject(static_cast<Component&>(*this)) {}

  X509Certificate issuer;
  Certificate signer;
  OcspExchange exchange;
};

// The arguments of both verifiers: host, security flags, revocation flags, trusted, file paths, excluded, and from
// there on what the peer sent.
constexpr size_t kFirstSent = 6;

PeerPolicy PolicyOf(const Call& call) {
  return {.serverName = call.Text(0),
          .securityFlags = static_cast<uint32_t>(call.Number(1)),
          .revocationFlags = static_cast<uint32_t>(call.Number(2)),
          .fetch = FetchRevocationData,
          .trusted = call.Text(3),
          .filePaths = call.Text(4),
          .excluded = call.Text(5)};
}

Status VerifyInternally(Verifier& /*verifier*/, Call& call) {
  PackedStringList sent;
  for (size_t i = kFirstSent; i < call.arguments.size(); ++i) TRY(sent.AppendBytes(call.Bytes(i)));
  Certificate peer;
  TRY(peer.LoadEncoded(sent.BytesAt(0)));
  ByteBuffer text;
  const Status status = VerifyPeerChain(peer, sent, PolicyOf(call), text);
  TRY(call.Reply({text}));
  return status;
}

/// Like Schannel, it keeps all that was sent in the store of the first certificate.
Status VerifyOnPlatform(Verifier& verifier, Call& call) {
  CertStoreHandle store;
  TRY(OpenMemoryStore(verifier, store));
  CertContextHandle peer;
  for (size_t i = kFirstSent; i < call.arguments.size(); ++i) {
    const ByteView der = call.Bytes(i);
    if (!Crypt32Api::CertAddEncodedCertificateToStore(store.Get(), kCertEncoding, der.data(), der.size(),
                                                      CERT_STORE_ADD_ALWAYS, peer ? nullptr : peer.Receive())) {
      return kDerBadElement;
    }
  }
  PlatformVerdict verdict;
  const Status status = VerifyServerCertificate(verifier, peer.Get(), PolicyOf(call), verdict);
  TRY(call.Reply({verdict.statusText}));
  return status;
}

/// The chain of a store's certificate, with nothing else to go by: its status, then each element.
Status OwnChain(Verifier& /*verifier*/, Call& call) {
  Certificate own;
  X509CertificateList chain;
  uint32_t status = 0;
  TRY(own.Load(call.Bytes(0)));
  TRY(own.GetChain(chain, status, call.Number(1), {}));
  TRY(call.Reply({status}));
  for (const X509Certificate& element : chain) TRY(call.Reply({element.der}));
  return kOk;
}

/// From the issuer, a signer's PEM with its key, a requestor name and the DER of extensions. It asks about the signer.
Status WriteRequest(Verifier& verifier, Call& call) {
  OcspExchange& exchange = verifier.exchange;
  TRY(ParseX509Certificate(call.Bytes(0), verifier.issuer));
  TRY(verifier.signer.Load(call.Bytes(1)));
  exchange = {.issuer = &verifier.issuer,
              .hashName = "SHA256",
              .requestorName = call.Text(2),
              .signer = verifier.signer.Decoded(),
              .signerKey = verifier.signer.Store().CurrentKey()};
  TRY(exchange.certificates.Append(exchange.signer));
  TRY(ReadExtensionList(call.Bytes(3), exchange.requestExtensions));
  ByteBuffer request;
  TRY(WriteOcspRequest(exchange, request));
  return call.Reply({request});
}

Status ReadResponse(Verifier& verifier, Call& call) {
  const Status status = ReadOcspResponse(verifier.exchange, call.Bytes(0));
  return verifier.SetError(status, verifier.exchange.errorText.Text());
}

const Kind<Verifier> kVerifier("verifier", {
                                               {"internal", VerifyInternally},
                                               {"platform", VerifyOnPlatform},
                                               {"own_chain", OwnChain},
                                               {"ocsp_request", WriteRequest},
                                               {"ocsp_response", ReadResponse},
                                           });

}  // namespace
}  // namespace tamble::driver
