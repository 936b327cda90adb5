// What a server does with a ClientHello before the versions go their own ways.

#include "tls/named_group.h"
#include "tls/signature_scheme.h"
#include "tls/suite_choice.h"
#include "tls/tls_engine.h"

namespace tamble {
namespace {

// Lists the names of the client's suites and schemes for the event, separated by commas. Codes
// without a name here are left out, so the text may be shorter than the offer.
Status DescribeOffer(const ClientHelloMessage& hello, const CodeList& schemes, TlsConnectionRequest& request) {
  for (const uint16_t code : hello.cipherSuites) {
    const CipherSuite* suite = FindCipherSuiteByCode(code);
    if (suite == nullptr) continue;
    // The comma depends on the text so far, not on the position in the list, so an unknown first
    // code leaves no leading comma.
    if (!request.cipherSuites.IsEmpty()) TRY(request.cipherSuites.AppendByte(','));
    TRY(suite->AppendText(request.cipherSuites));
  }
  for (const uint16_t scheme : schemes) {
    const std::string_view name = SignatureSchemeName(scheme);
    if (!name.empty()) TRY(request.signatureSchemes.AppendAll({request.signatureSchemes.IsEmpty() ? "" : ",", name}));
  }
  return kOk;
}

}  // namespace

// Settles the version, lets the owner change the certificate, then hands over to the handler for
// that version, which picks the suite. After a HelloRetryRequest, the second ClientHello takes the
// same path.
Status TlsEngine::OnClientHello(ByteView body) {
  if (IsRenegotiating() && !(settings.allowRenegotiation && connection.secureRenegotiation)) {
    return RefuseRenegotiation();
  }
  ClientHelloMessage hello;
  TRY(ReadClientHello(body, hello));
  TRY(LogVersions());
  // The second hello keeps the parameters of the first, as SettleSuite compares its suite with the
  // one chosen then.
  if (!handshake.helloRetried) TRY(SetupPendingParams());
  TRY(ReadOffer(hello.extensions));
  // The hello has to be in the transcript before OnClientHello13 runs: a HelloRetryRequest
  // replaces it by its hash, and ticket binders are checked over the transcript up to the binders.
  TRY(AppendHandshakeMessage(HandshakeType::kClientHello, body, handshake.transcript));
  TRY(pending.random.client.Assign(hello.random));
  pending.maxVersion = hello.legacyVersion;

  TRY(NegotiateVersion(hello, IsRenegotiating()));
  TRY(LogSuites(hello.cipherSuites));
  // This comes before any suite is chosen, since the choice depends on the key of the certificate,
  // which the event may replace.
  TRY(RaiseConnectionRequest(hello));

  if (pending.version == kTls13 && !handshake.helloRetried) TRY(FallBackWithoutTls13Suite(hello));
  if (pending.version == kTls13) return OnClientHello13(hello);
  // We asked for a retry under TLS 1.3, so a second hello that leads to a lower version is
  // refused.
  if (handshake.helloRetried) {
    return SendFatalAlert(Alert::kIllegalParameter, {"The ClientHello contradicts the HelloRetryRequest."});
  }
  return OnClientHello12(hello);
}

Status TlsEngine::ReadOffer(ByteView extensions) {
  ExtensionFault fault;
  const Status read = ReadClientOffer(extensions, handshake.peerOffer, fault);
  return RejectClientHelloExtension(read, fault.type);
}

Status TlsEngine::RejectClientHelloExtension(Status cause, ExtensionType type) {
  // Success and lack of memory pass through without an alert, as neither is the client's fault.
  // Callers can therefore wrap any read in this.
  if (cause.Ok() || cause == kOutOfMemory) return cause;
  return SendFatalAlert(cause == kIllegalExtension ? Alert::kIllegalParameter : Alert::kDecodeError,
                        {"Invalid extension in the ClientHello: ", static_cast<int>(type)});
}

Status TlsEngine::NegotiateVersion(const ClientHelloMessage& hello, bool refuseTls13) {
  if (hello.legacyVersion < kSsl30) {
    return SendFatalAlert(Alert::kProtocolVersion, {"SSL 2.0 not supported"}, kTlsUnsupported);
  }
  // A hello of TLS 1.3 has no business with SSL 3.0 (RFC 8446, D.5).
  if (hello.legacyVersion == kSsl30 && handshake.peerOffer.extensions.Has(ExtensionType::kSupportedVersions)) {
    return SendFatalAlert(Alert::kProtocolVersion, {"A ClientHello that offers TLS 1.3 names SSL 3.0 as its version"},
                          kTlsUnsupported);
  }
  CodeList offered;
  ByteBuffer names;
  TRY(OfferedVersions(handshake.peerOffer, hello.legacyVersion, offered));
  for (const uint16_t version : offered) {
    if (IsVersionEnabled(settings.protocolMask, version) && !(refuseTls13 && version == kTls13)) {
      pending.version = version;
      return kOk;
    }
    // Versions passed over are gathered only for the message of the final alert.
    if (!names.IsEmpty()) TRY(names.AppendByte(','));
    TRY(AppendVersionName(version, names));
  }
  if (settings.protocolMask == kTls13Bits) {
    return SendFatalAlert(Alert::kHandshakeFailure, {"Could not agree on tls version. Only tls 1.3 is accepted."},
                          kTlsUnsupported);
  }
  return SendFatalAlert(Alert::kHandshakeFailure, {"Negotiate SSL version failed: client wants ", names},
                        kTlsHandshakeFailed);
}

Status TlsEngine::FallBackWithoutTls13Suite(const ClientHelloMessage& hello) {
  CodeList groups;
  TRY(CommonGroups(groups));
  // TLS 1.3 is given up only if it has no suite and TLS 1.2 has one. If neither has, it stays, and
  // SettleSuite sends the alert.
  if (ChooseSuite(hello, kTls13, groups) != nullptr || ChooseSuite(hello, kTls12, groups) == nullptr) return kOk;
  Log("No TLS1.3 cipher suite is selected, disable TLS1.3");
  // This also replaces pending.version, which the caller reads next. It sends an alert if no lower
  // version is both offered and enabled.
  return NegotiateVersion(hello, true);
}

// Shows the owner the offer and a copy of the current certificate settings, then loads the
// certificate anew if the owner changed them. It runs for each ClientHello, so also for the one
// after a HelloRetryRequest.
Status TlsEngine::RaiseConnectionRequest(const ClientHelloMessage& hello) {
  TlsConnectionRequest request{.storeType = localCertificate.GetStoreType()};
  TRY(DescribeOffer(hello, handshake.peerOffer.signatureSchemes, request));
  TRY(request.store.Assign(localCertificate.StoreData()));
  TRY(request.password.AssignString(localCertificate.StorePassword()));
  TRY(request.subject.AssignString(localCertificate.Subject()));
  TRY(owner->OnTlsConnectionRequest(request));

  // If the store, the password or the subject is empty after the event, the current certificate
  // stays.
  if (request.store.IsEmpty() || request.password.IsEmpty() || request.subject.IsEmpty()) return kOk;
  // The store is loaded again only when one of the four values differs.
  if (request.storeType == localCertificate.GetStoreType() && request.store.Equals(localCertificate.StoreData()) &&
      request.password.Equals(localCertificate.StorePassword()) && request.subject.Equals(localCertificate.Subject())) {
    return kOk;
  }
  const Status loaded =
      localCertificate.SetStore(request.store, request.password.Text(), request.subject.Text(), request.storeType);
  if (loaded.Failed()) return ReportError(loaded, {localCertificate.ErrorText()});
  Log("The certificate is changed in the event SSLConnectionRequest.");
  return kOk;
}

/// The client's groups that our setting for the version has too, in the client's order. A TLS 1.2 client that lists
/// none takes any curve (RFC 8422, 4), so it gets ours, in our order.
Status TlsEngine::CommonGroups(CodeList& groups) const {
  CodeList ours;
  TRY(GroupCodes((pending.version == kTls13 ? settings.tls13SupportedGroups : settings.tls12SupportedGroups).Text(),
                 ours));
  const bool listed = handshake.peerOffer.extensions.Has(ExtensionType::kSupportedGroups);
  // A TLS 1.3 client without the extension gets past this and ends with no groups, which
  // OnClientHello13 answers with an alert.
  if (!listed && pending.version != kTls13) return groups.CopyFrom(ours);
  for (const uint16_t group : handshake.peerOffer.groups) {
    // Repeats are dropped and the client's order is kept: 23, 29, 23 against our 29, 23 gives 23,
    // 29. A HelloRetryRequest asks for the first. Callers pass an empty list, as this only
    // appends.
    if (ours.Contains(group) && !groups.Contains(group)) TRY(groups.Append(group));
  }
  return kOk;
}

// Changes nothing and gives null if no suite fits. The version is a parameter, so that
// FallBackWithoutTls13Suite can try one that is not negotiated.
const CipherSuite* TlsEngine::ChooseSuite(const ClientHelloMessage& hello, uint16_t version, const CodeList& groups) {
  return ChooseServerSuite(hello.cipherSuites, {.version = version,
                                                .enabledText = settings.enabledCipherSuites.Text(),
                                                .key = DescribeKey(localCertificate),
                                                .commonGroups = groups,
                                                .allowAnonymous = !settings.requireClientCertificate,
                                                .allowExport = settings.allowWeakDh});
}

/// Agrees on no compression and on a suite, and gives the common groups.
Status TlsEngine::SettleSuite(const ClientHelloMessage& hello, CodeList& groups) {
  const ByteView methods = hello.compressionMethods;
  // TLS 1.3 wants null compression as the only method, while earlier versions just need it
  // somewhere in the list. Methods 1 and 0 together therefore pass for TLS 1.2 but not for TLS
  // 1.3.
  if (connection.tls13 ? !EqualBytes(methods, kNullCompression)
                       : FindBytePattern(methods, kNullCompression) == kNotFound) {
    return SendFatalAlert(Alert::kHandshakeFailure, {"Could not agree on a compression method"}, kTlsUnsupported);
  }
  TRY(CommonGroups(groups));
  const CipherSuite* suite = ChooseSuite(hello, pending.version, groups);
  if (suite == nullptr) {
    // A certificate without its private key is a likely reason for finding no suite, so the log
    // mentions it before the alert goes out.
    if (localCertificate.KeyType() != KeyType::kNone && !localCertificate.HasPrivateKey())
      Log("The certificate has no private key.");
    return SendFatalAlert(Alert::kHandshakeFailure, {"Could not agree on a cipher suite"}, kTlsUnsupported);
  }
  // The HelloRetryRequest already named a suite, and the second hello must lead to the same one
  // (RFC 8446, 4.1.4). The check has to come before pending.suite is overwritten.
  if (handshake.helloRetried && suite != pending.suite) {
    return SendFatalAlert(Alert::kIllegalParameter, {"The ClientHello contradicts the HelloRetryRequest."});
  }
  pending.suite = suite;
  return LogSelection("Selected Cipher Suite: ");
}

// Writes both the ServerHello and the HelloRetryRequest, which share one format and differ in the
// random. The suite and the session id must be settled in pending before the call.
Status TlsEngine::SendServerHello(ByteView random, ByteView extensions) {
  ByteStream body;
  // The version field stops at TLS 1.2. For TLS 1.3, the caller names the real version in the
  // supported_versions extension.
  TRY(WriteServerHello({.version = std::min(pending.version, kTls12),
                        .random = random,
                        .sessionId = pending.sessionId,
                        .cipherSuite = pending.suite->code,
                        .extensions = extensions},
                       body));
  TRY(SendHandshake(HandshakeType::kServerHello, body.View()));
  TraceBytes("ServerHello", body.View());
  Log({EqualBytes(random, kHelloRetryRandom) ? "HelloRetryRequest" : "ServerHello", " message sent"});
  return kOk;
}

}  // namespace tamble
