// A SchannelProvider's handshake, from the hello to the verdict on the server.

#include "cert/platform/cert_handles.h"
#include "framework/base64.h"
#include "net/net_status.h"
#include "net/revocation_fetch.h"
#include "net/schannel/schannel_provider.h"
#include "net/schannel/server_flight.h"
#include "net/schannel/trace_texts.h"
#include "net/socket_library.h"
#include "tls/hello_messages.h"
#include "tls/name_list.h"

namespace tamble {
namespace {

/// A SEC_APPLICATION_PROTOCOLS with one list; nothing when no name fits the format.
Status WriteApplicationProtocols(std::string_view protocols, ByteBuffer& out) {
  // The names begin right after the 16-bit list size, before any padding at the end of the
  // structure, so the offsets count here and not sizeof. For "h2,http/1.1" the names take 3 + 9 =
  // 12 bytes, the list 6 + 12 = 18, and the whole buffer 4 + 18 = 22.
  constexpr size_t kListsStart = offsetof(SEC_APPLICATION_PROTOCOLS, ProtocolLists);
  constexpr size_t kNamesStart = kListsStart + offsetof(SEC_APPLICATION_PROTOCOL_LIST, ProtocolList);
  ByteBuffer names;
  for (const std::string_view name : NameList(protocols, ',')) {
    // A single byte holds the length of each name, so a name above 255 bytes cannot be written and
    // is passed over.
    if (name.size() <= UINT8_MAX) TRY(names.AppendAll({static_cast<char>(name.size()), name}));
  }
  if (names.IsEmpty()) return kOk;
  // The list's own size field has 16 bits; the cast below would cut off a larger length.
  if (names.Length() > UINT16_MAX) return kOutOfRange;
  const SEC_APPLICATION_PROTOCOLS header{
      kNamesStart - kListsStart + names.Length(),
      {{SecApplicationProtocolNegotiationExt_ALPN, static_cast<uint16_t>(names.Length())}}};
  return out.AssignAll({ByteView(reinterpret_cast<const uint8_t*>(&header), kNamesStart), names});
}

/// Fails when Windows cannot decode the certificate.
Status DescribeUnchecked(ByteView der, PlatformVerdict& verdict) {
  constexpr size_t kLineLength = 64;
  const CertContextHandle certificate(
      Crypt32Api::CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), der.size()));
  if (!certificate) return kNoServerCertificate;
  TRY(DescribeCertificateNames(certificate.Get(), verdict));
  TRY(AppendBase64(verdict.certificateText, der, {.lineLength = kLineLength}));
  // No check has run at this point, so the status text claims no more than that the certificate
  // could be decoded.
  return verdict.statusText.AssignString("Parsed");
}

/// What OfferApplicationProtocols puts into the hello, as a list setting.
std::string_view OfferedProtocols(const TlsTransportView& transport) {
  return SocketLibrary::HasPlatformAlpn ? transport.TlsApplicationProtocols() : std::string_view();
}

// The fetch function blocks, so a verification that needs revocation data holds up the handshake
// until it returns.
PeerPolicy PolicyOf(const TlsTransportView& transport) {
  return {.serverName = transport.TlsServerName(),
          .securityFlags = static_cast<uint32_t>(transport.TlsProviderSettings().SSLSecurityFlags),
          .revocationFlags = transport.TlsConnectionSettings().RevocationFlags(),
          .fetch = FetchRevocationData,
          .trusted = transport.TlsConnectionSettings().serverCaCerts.Text(),
          .excluded = transport.TlsConnectionSettings().excludedCaCerts.Text()};
}

}  // namespace

Status SchannelProvider::StartSchannelHandshake() {
  // A fresh Connection drops whatever the last one left, such as unread input, which Stop does not
  // clear. The hello is awaited by default, the certificate only if the transport wants to show it
  // early.
  connection = {.awaitsCertificate = transport.ShowsCertificateUnchecked()};
  phase = Phase::kHandshaking;
  Log({"Using platform security API."});
  Log({"Socket connection established."});
  Log({"Starting secure channel handshake."});

  ByteBuffer offer, target, text;
  TRY(OfferApplicationProtocols(offer));
  TRY(target.AssignString(transport.TlsServerName()));
  // A log line above may have led the owner to call Stop. A context created after that would
  // belong to a provider that counts as closed.
  if (!IsOpen()) return kOk;
  const SchannelOutcome hello = context.Create(target.CString(), offer.MutableView());
  if (ProtocolMaskText(credentials.ProtocolMask(), text).Ok()) Log({text});
  // A client's first call can only produce a hello and ask for an answer, so even SEC_E_OK is a
  // failure here.
  if (hello.result != SEC_I_CONTINUE_NEEDED || hello.token.IsEmpty()) return FailHandshake(hello.result);

  if (ClientHelloSuitesText(hello.token, text).Ok()) Log({text});
  Log({"Sending ", hello.token.Length(), " bytes of handshake data."});
  return SendPlatformBuffered(hello.token);
}

Status SchannelProvider::OfferApplicationProtocols(ByteBuffer& offer) {
  TRY(WriteApplicationProtocols(transport.TlsApplicationProtocols(), offer));
  // An offer with no offered protocols means that the platform lacks ALPN. Only then is the offer
  // withdrawn, with a warning; a setting without usable names passes silently.
  if (offer.IsEmpty() || !OfferedProtocols(transport).empty()) return kOk;
  offer.Clear();
  Log(
      {"WARNING: The ALPN extension is not supported on this system. The ALPN extension is only supported on Windows "
       "8.1/Windows Server 2012 or later."});
  return kOk;
}

Status SchannelProvider::SchannelHandshakeStep(bool& again) {
  const SchannelOutcome step = context.Handshake(UnreadInput());
  // Nothing is consumed and `again` stays false, so ReceiveData keeps the bytes and waits for more
  // to join them.
  if (step.result == SEC_E_INCOMPLETE_MESSAGE) return kOk;
  // The flag allows one retry for each handshake. A second such result falls through to the test
  // below and fails the handshake.
  if (step.result == SEC_I_INCOMPLETE_CREDENTIALS && !std::exchange(connection.retriedWithoutCertificate, true)) {
    Log({"Client certificate requested from server."});
    if (!credentials.HasCertificate()) Log({"Client certificate is not specified."});
    again = true;  // Given the same input once more, Schannel goes on without one.
    return kOk;
  }

  const bool consumed = ConsumeInput(step.extra);
  Status sent;
  // The token goes out even if the step failed, since it may hold the alert that tells the server
  // why. The step's own failure then takes precedence over a failed send.
  if (!step.token.IsEmpty()) {
    sent = SendPlatformBuffered(step.token);
    Log({"Sending ", step.token.Length(), " handshake bytes."});
  }
  if (step.result != SEC_E_OK && step.result != SEC_I_CONTINUE_NEEDED) return FailHandshake(step.result);
  TRY(sent);
  // Going on needs leftover bytes and some progress, or the same input would be offered forever.
  // After SEC_E_OK the phase changes, so the leftover bytes go to decryption and count even if
  // this step consumed none.
  again = step.extra > 0 && (consumed || step.result == SEC_E_OK);
  if (step.result != SEC_E_OK) return kOk;
  // The verdict comes before completion, so the owner never hears that a handshake with a refused
  // server is complete.
  TRY(CheckServerCertificate());
  return CompleteHandshake();
}

Status SchannelProvider::FailHandshake(SECURITY_STATUS result) {
  return ReportError(kTlsHandshakeFailed, {"error during handshake[2]: ", Hex(result)});
}

// What the server sends in the clear. Schannel keeps it to itself, and may overwrite its input.

Status SchannelProvider::WatchServerFlight(ByteView bytes) {
  // Once neither message is awaited, no more copies are made. ReceiveData calls this before
  // Schannel gets to work on the same bytes.
  if (!connection.awaitsHello && !connection.awaitsCertificate) return kOk;
  TRY(connection.serverFlight.Append(bytes));
  if (connection.awaitsHello) TRY(NoteServerHello());
  return connection.awaitsCertificate ? ShowUncheckedCertificate() : kOk;
}

Status SchannelProvider::NoteServerHello() {
  ServerHelloTexts hello;
  const Status status = ServerHelloLogTexts(connection.serverFlight, hello);
  if (status == kOutOfMemory) return status;
  // Only a hello that is still incomplete keeps the search going. One that cannot be parsed ends
  // it, and the handshake continues without these texts.
  connection.awaitsHello = status == kNotEnoughData;
  if (status.Failed()) return kOk;  // Judging it is left to Schannel.

  if (!hello.protocol.IsEmpty()) TRY(AcceptSelectedProtocol(hello.protocol));
  // Kept until ReportNegotiatedValues, which passes it to the owner.
  TRY(connection.cipherSuite.Assign(hello.suiteName));
  Log({hello.versionText});
  Log({hello.suiteText});
  if (hello.recordLength >= kMaxFragmentLength) {
    Log({"Error in response record: The server returned a record larger than the maximum supported size (16K)."});
  }
  return kOk;
}

/// Only one of the protocols that we offered, as our own engine demands (RFC 7301, 3.1).
Status SchannelProvider::AcceptSelectedProtocol(ByteView protocol) {
  if (!IsOfferedProtocol(AsText(protocol), OfferedProtocols(transport))) {
    return ReportError(kTlsHandshakeFailed, {"The server selected an application protocol that was not offered."});
  }
  return connection.negotiatedProtocol.Assign(protocol);
}

Status SchannelProvider::ShowUncheckedCertificate() {
  ByteBuffer der;
  const Status status = ParseServerCertificateRecord(connection.serverFlight, der);
  if (status == kOutOfMemory) return status;
  connection.awaitsCertificate = status == kNotEnoughData;
  PlatformVerdict verdict;
  // A certificate that cannot be found or decoded is not shown, and the handshake goes on to
  // CheckServerCertificate.
  if (status.Failed() || DescribeUnchecked(der, verdict).Failed()) return kOk;
  // Nothing has been verified yet, so the owner must set this to continue. Accepting here does not
  // replace the verdict at the end of the handshake.
  bool accept = false;
  owner.OnPlatformPeerCertificate(der, verdict, accept);
  return accept ? kOk : RefuseServer();
}

// The end of a handshake, the first or a later one.

Status SchannelProvider::CheckServerCertificate() {
  CertContextHandle certificate;
  const SECURITY_STATUS found = context.Query(SECPKG_ATTR_REMOTE_CERT_CONTEXT, *certificate.Receive());
  if (found != SEC_E_OK || !certificate) {
    NotifyOwner(kNoServerCertificate, {"can't find server certificate (error ", Hex(found), ')'});
    return RefuseServer();
  }
  const ByteView der = EncodingOf(certificate.Get());
  // The certificate that the settings accept outright skips verification, and the owner gets no
  // certificate event for it.
  if (IsAcceptedCertificate(der, transport.TlsConnectionSettings().acceptedServerCertificate)) return kOk;

  const PeerPolicy policy = PolicyOf(transport);
  PlatformVerdict verdict{.includeChain = transport.TlsProviderSettings().SSLIncludeCertChain};
  const Status status = VerifyServerCertificate(transport.TlsErrorHolder(), certificate.Get(), policy, verdict);
  // A failed verification is not returned. It becomes the proposed verdict, which the owner may
  // overturn in either direction.
  bool accept = status.Ok();
  if (policy.revocationFlags != 0) Log({accept ? "OCSP/CRL check OK." : verdict.statusText.Text()});
  if (!accept) NotifyOwner(kServerNotVerified, {"Error verifying server certificate: ", Hex(status.Code())});
  owner.OnPlatformPeerCertificate(der, verdict, accept);
  return accept ? kOk : RefuseServer();
}

Status SchannelProvider::RefuseServer() {
  // If the owner has called Stop during its event, the connection is over already, and no error is
  // set on top of that.
  if (!IsOpen()) return kNotConnected;
  Log({"Server certificate verification failed. Aborting connection..."});
  owner.SetTlsError(kTlsHandshakeFailed, "Server certificate verification failed. Connection aborted.");
  return kTlsHandshakeFailed;
}

Status SchannelProvider::CompleteHandshake() {
  if (QuerySchannelStreamSizes().Failed()) return ReportError(kOutOfMemory, {"Out of memory. Aborting connection..."});
  connection.serverFlight.Clear();
  // A later handshake runs inside the encrypted connection, where its hello could not be read from
  // the raw bytes, but it gets a certificate retry of its own.
  connection.awaitsHello = connection.awaitsCertificate = connection.retriedWithoutCertificate = false;
  TRY(ReportNegotiatedValues());
  // The owner may have stopped in the report. Without this test the next line would turn a closed
  // provider back into an established one.
  if (!IsOpen()) return kOk;
  // The new phase is in place before the owner hears of it, and the old one decides which event is
  // raised.
  if (std::exchange(phase, Phase::kEstablished) == Phase::kHandshaking) {
    owner.OnTlsHandshakeComplete();
  } else {
    owner.OnTlsRenegotiated();
  }
  return kOk;
}

Status SchannelProvider::QuerySchannelStreamSizes() {
  SecPkgContext_StreamSizes& sizes = connection.streamSizes;
  if (context.Query(SECPKG_ATTR_STREAM_SIZES, sizes) != SEC_E_OK || sizes.cbMaximumMessage == 0) return kFailed;
  // Header, message and trailer of one record share this buffer: sizes of 5, 16384 and 36 give
  // 16425 bytes.
  return connection.encryptionRoom.Resize(sizes.cbHeader + sizes.cbMaximumMessage + sizes.cbTrailer);
}

Status SchannelProvider::ReportNegotiatedValues() {
  SecPkgContext_ConnectionInfo info{};
  ConnectionTexts texts;
  // If the query fails, `info` stays zero, so the connection counts as older than TLS 1.3 and the
  // strengths are reported as 0.
  TRY(SchannelConnectionInfo(context.Query(SECPKG_ATTR_CONNECTION_INFO, info) == SEC_E_OK ? &info : nullptr, texts));
  connection.isTls13 = (info.dwProtocol & kTls13Bits) != 0;

  // TLS 1.3 encrypts the answer that we otherwise read from the hello.
  SecPkgContext_ApplicationProtocol chosen{};
  if (connection.isTls13 && context.Query(SECPKG_ATTR_APPLICATION_PROTOCOL, chosen) == SEC_E_OK &&
      chosen.ProtoNegoStatus == SecApplicationProtocolNegotiationStatus_Success) {
    TRY(AcceptSelectedProtocol({chosen.ProtocolId, chosen.ProtocolIdSize}));
  }

  // The texts live in local buffers, so an owner that wants them later must copy them during the
  // call.
  owner.OnTlsNegotiated({texts.version.Text(), texts.cipher.Text(), connection.cipherSuite.Text(),
                         info.dwCipherStrength, texts.keyExchange.Text(), info.dwExchStrength});
  Log({texts.summary});
  return kOk;
}

}  // namespace tamble
