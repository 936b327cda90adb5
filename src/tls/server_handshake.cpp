// The server for SSL 3.0 to TLS 1.2.

#include "crypto/random.h"
#include "framework/table_lookup.h"
#include "pk/number_bytes.h"
#include "tls/named_group.h"
#include "tls/rsa_key_transport.h"
#include "tls/signature_scheme.h"
#include "tls/tls_engine.h"

namespace tamble {
namespace {

struct Tls12Signer {
  KeyType key;
  Tls12Signature signature;
  std::string_view name;
};

constexpr Tls12Signer kTls12Signers[] = {
    {KeyType::kRsa, Tls12Signature::kRsa, "rsa"},
    {KeyType::kDsa, Tls12Signature::kDsa, "dsa"},
    {KeyType::kEc, Tls12Signature::kEcdsa, "ecdsa"},
};

/// Whether our key can sign under the scheme, and our own list allows it. The list names no PSS or EdDSA schemes: PSS
/// counts as RSA with its hash, and EdDSA is allowed whenever the key is of its curve. MD5 is never used.
bool FitsScheme(uint16_t scheme, const CertificateKey& key, std::string_view setting) {
  if (!SchemeFitsKey(scheme, key, kTls12)) return false;
  if (IsEdDsaScheme(scheme)) return true;
  const TlsHash hash = SignatureSchemeHash(scheme);
  const Tls12Signer* signer = FindRow(kTls12Signers, &Tls12Signer::key, key.type);
  if (signer == nullptr || hash == TlsHash::kMd5) return false;
  return setting.empty() || IsTls12SignatureAlgorithmAllowed(setting, HashName(hash), signer->name);
}

}  // namespace

Status TlsEngine::OnClientHello12(const ClientHelloMessage& hello) {
  const ClientOffer& offer = handshake.peerOffer;
  // A client that names curves must be able to take their points uncompressed (RFC 8422, 5.1.2); the codes of the
  // finite-field groups come after those of the curves.
  const auto isCurve = [](uint16_t group) { return group < kGroupFfdhe2048; };
  if (!offer.takesUncompressedPoints && std::ranges::any_of(offer.groups, isCurve)) {
    return RejectClientHelloExtension(kIllegalExtension, ExtensionType::kEcPointFormats);
  }
  // The signalling suite stands for an empty extension, which will not do for a renegotiation.
  const bool signalled = hello.cipherSuites.Contains(kEmptyRenegotiationInfoScsv);
  TRY(CheckRenegotiationInfo(
      signalled && IsRenegotiating() ? std::nullopt : offer.extensions.Find(ExtensionType::kRenegotiationInfo)));
  if (signalled) connection.secureRenegotiation = true;
  if (IsRenegotiating()) Log("Rehandshake start");

  pending.extendedMasterSecret =
      settings.useExtendedMasterSecret && pending.version > kSsl30 && handshake.peerOffer.offersExtendedMasterSecret;
  CodeList groups;
  TRY(SettleSuite(hello, groups));
  uint16_t group = 0;
  if (pending.suite->IsEcc()) {
    group = pending.suite->IsEcdhe() ? groups[0] : DescribeKey(localCertificate).group;
    TRY(LogGroup(group));
  }

  const TlsSession* resumed = FindResumableSession(hello.sessionId);
  if (resumed == nullptr) {
    TRY(ChooseKeyExchangeScheme());
    TRY(HandshakeRandom(pending.sessionId));
    return SendServerFlight(group);
  }
  TRY(pending.sessionId.Assign(resumed->sessionId));
  TRY(pending.masterSecret.Assign(resumed->masterSecret));
  connection.state = HandshakeState::kChangeCipherSpec;
  TRY(SendServerHello12());
  TRY(ResumeKeys());
  TRY(SendChangeCipherSpec());
  return SendFinished();
}

/// The ServerKeyExchange of TLS 1.2 is signed with the first of the client's schemes that fits, and a client that lists
/// none takes SHA-1 (RFC 5246, 7.4.1.4.1).
Status TlsEngine::ChooseKeyExchangeScheme() {
  const CipherSuite& suite = *pending.suite;
  const CertificateKey key = DescribeKey(localCertificate);
  // The temporary RSA key of an export suite is signed in the older form, which names no scheme.
  const bool signs = !suite.IsAnonymous() && !suite.IsStaticEcdh() && !suite.IsRsaKeyTransport();
  handshake.ownScheme = 0;
  if (pending.version != kTls12 || !signs) return kOk;

  CodeList sha1;
  for (const Tls12Signer& signer : kTls12Signers)
    TRY(sha1.Append(Tls12SignaturePair(TlsHash::kSha1, signer.signature)));
  const CodeList& offered =
      handshake.peerOffer.signatureSchemes.IsEmpty() ? sha1 : handshake.peerOffer.signatureSchemes;
  for (const uint16_t scheme : offered) {
    if (FitsScheme(scheme, key, settings.tls12SignatureAlgorithms.Text())) {
      handshake.ownScheme = scheme;
      return kOk;
    }
  }
  return SendFatalAlert(Alert::kHandshakeFailure, {"Could not agree on a signature scheme"});
}

const TlsSession* TlsEngine::FindResumableSession(ByteView sessionId) {
  const TlsSession* found = sessionCache.FindById(sessionId);
  // A session belongs to the server that the client named when it was made (RFC 6066, 3).
  const bool fits = found != nullptr && found->HasTermsOf(pending) &&
                    (found->clientAuthenticated || !settings.requireClientCertificate) &&
                    found->hostName.Equals(handshake.peerOffer.serverName.View());
  return fits ? found : nullptr;
}

Status TlsEngine::CacheSession() {
  if (handshake.resuming) return kOk;
  TlsSession made;
  TRY(StoreSession(made, pending.masterSecret));
  TRY(made.hostName.Assign(handshake.peerOffer.serverName));
  return sessionCache.Add(made);
}

Status TlsEngine::SendServerHello12() {
  if (IsVersionEnabled(settings.protocolMask, kTls13) && pending.version > kSsl30 && !IsRenegotiating()) {
    const ByteView sentinel = DowngradeSentinel(pending.version);
    TRY(pending.random.server.WriteAt(kHelloRandomLength - sentinel.size(), sentinel));
  }
  ByteStream out;
  // Only an answer: a server sends no extension that the client did not (RFC 5246, 7.4.1.4).
  if (pending.suite->IsEcc() && handshake.peerOffer.offersPointFormats) TRY(WriteEcPointFormats(out));
  if (ByteBuffer both; connection.secureRenegotiation) {
    TRY(both.AssignAll({connection.verifyData.client, connection.verifyData.server}));
    TRY(WriteRenegotiationInfo(out, both));
  }
  if (pending.extendedMasterSecret) TRY(WriteExtension(out, ExtensionType::kExtendedMasterSecret));
  return SendServerHello(pending.random.server, out.View());
}

Status TlsEngine::SendServerFlight(uint16_t group) {
  const CipherSuite& suite = *pending.suite;
  connection.state = HandshakeState::kClientKeyExchange;
  TRY(SendServerHello12());
  if (!suite.IsAnonymous()) TRY(SendCertificate());

  if (EcKeyParts key; suite.IsStaticEcdh()) {
    TRY(localCertificate.GetEcPrivateKey(key));
    TRY(handshake.keyExchange.SetOwnEcKey(key));
  } else if (!suite.IsRsaKeyTransport() || NeedsEphemeralRsa(suite, DescribeKey(localCertificate))) {
    TRY(SendServerKeyExchange(group));
  }
  if (settings.requireClientCertificate) TRY(SendCertificateRequest());
  TRY(SendHandshake(HandshakeType::kServerHelloDone, {}));
  Log("ServerHelloDone message sent");
  return kOk;
}

Status TlsEngine::SendServerKeyExchange(uint16_t group) {
  ByteStream body;
  TRY(WriteServerKeyParams(group, body));
  if (ByteBuffer data; !pending.suite->IsAnonymous()) {
    TRY(data.AssignAll({pending.random.client, pending.random.server, body.View()}));
    TRY(SignWithLocalCertificate(data, handshake.ownScheme, pending.KeyExchangeVersion(), body));
  }
  TRY(SendHandshake(HandshakeType::kServerKeyExchange, body.View()));
  // Deliberately the same line for elliptic curves.
  Log({"ServerKeyExchange message with ", pending.suite->IsRsaKeyTransport() ? "ephemeral RSA" : "Diffie-Hellman",
       " keys sent"});
  return kOk;
}

Status TlsEngine::WriteServerKeyParams(uint16_t group, ByteStream& out) {
  const CipherSuite& suite = *pending.suite;
  if (suite.IsRsaKeyTransport()) {
    TRY(MakeTempRsaKey(handshake.tempRsaKey));
    TRY(out.WriteVector16(SignificantBytes(handshake.tempRsaKey.n)));
    return out.WriteVector16(SignificantBytes(handshake.tempRsaKey.e));
  }
  KeyExchangeContext& exchange = handshake.keyExchange;
  if (suite.IsEcdhe()) {
    TRY(exchange.InitNamedGroup(group));
  } else {
    TRY(suite.IsExport() ? exchange.InitExportGroup() : exchange.InitDhGroup(settings.serverDhBits));
  }
  TRY(exchange.GenerateOwnKey());
  return exchange.WriteServerParams(out);
}

Status TlsEngine::SendCertificateRequest() {
  constexpr uint8_t kRsaAndDssSign[] = {1, 2};
  ByteStream body;
  TRY(body.WriteVector8(kRsaAndDssSign));
  if (CodeList pairs; pending.version == kTls12) {
    TRY(Tls12SignatureAlgorithmCodes("sha256-rsa,sha1-dsa", pairs));
    TRY(WriteCodeList(body, pairs));
    TRY(OfferSchemes(pairs));
  }
  TRY(body.WriteVector16({}));  // Any certificate authority.
  return RequestCertificate(body.View());
}

Status TlsEngine::OnClientKeyExchange(ByteView body) {
  const bool hasCertificate = handshake.clientCertRequested;
  connection.state = hasCertificate ? HandshakeState::kCertificateVerify : HandshakeState::kChangeCipherSpec;
  if (pending.suite->IsRsaKeyTransport()) return ReceiveEncryptedPreMaster(body);

  const bool isEc = pending.suite->IsEcc();
  Log({"ClientKeyExchange with client's ", isEc ? "Elliptic Curve Diffie-Hellman" : "diffie-hellman",
       " public key received"});
  ByteView publicValue;
  if (!body.empty()) TRY(isEc ? ReadVector8Body(body, publicValue) : ReadVector16Body(body, publicValue));
  if (publicValue.empty()) {
    return hasCertificate
               ? SendFatalAlert(Alert::kDecodeError,
                                {"Certificates with Fixed Diffie-Hellman keys not supported at this time"},
                                kTlsUnsupported)
               : SendFatalAlert(Alert::kDecodeError, {"Client has no certificate and didn't provide DH keys"},
                                kTlsHandshakeFailed);
  }
  TRY(RejectPeerValue(handshake.keyExchange.SetPeerPublic(publicValue)));
  return AgreeOnMasterSecret();
}

/// Whatever is wrong with the secret, a random one silently takes its place and the Finished fails: a client that
/// could tell more would have an oracle for our key (RFC 5246, 7.4.7.1).
Status TlsEngine::ReceiveEncryptedPreMaster(ByteView body) {
  Log("ClientKeyExchange message with rsa encrypted pre-master-secret received");
  ByteView encrypted = body;
  if (pending.version > kSsl30) TRY(ReadVector16Body(body, encrypted));

  SecureByteBuffer preMasterSecret;
  TRY(RandomBytes(kMasterSecretLength, preMasterSecret));
  handshake.preMasterReplaced = !DecryptPreMaster(handshake.tempRsaKey, localCertificate, encrypted, pending.maxVersion,
                                                  preMasterSecret.MutableView());
  return DeriveKeys(preMasterSecret);
}

}  // namespace tamble
