/*
 * Replays recorded TLS 1.3 handshakes from the client's side and checks the derived secrets
 * against the recorded bytes. Follow grows one transcript message by message and moves the key
 * schedule forward beside it. SharedSecret supplies the Diffie-Hellman input, and OpenAndReseal
 * proves the traffic secrets on the recorded records. The order of steps matters, since a secret
 * covers the transcript as it stands when it is derived.
 */
#include "tls/key_schedule.h"

#include "pk/key_component.h"
#include "rfc8448_traces.h"
#include "support/test.h"
#include "tls/handshake_messages.h"
#include "tls/hello_messages.h"
#include "tls/key_exchange.h"
#include "tls/named_group.h"
#include "tls/record_cipher.h"

namespace tamble {
namespace {

// The literal 32 in the checks below is the length of this hash, and 36 adds the four-byte
// handshake header of a Finished message.
constexpr TlsHash kHash = TlsHash::kSha256;

/// Opens the first record under a secret, and checks that sealing its content gives the same bytes again.
ByteBuffer OpenAndReseal(ByteView secret, const char* recordHex) {
  const CipherSuite& suite = *FindCipherSuiteByCode(0x1301);
  const auto wire = FromHex(recordHex);
  TrafficKeys keys;
  RecordCipher cipher;
  ByteReader in(wire);
  TlsRecord record;
  RecordFault fault{};
  ByteBuffer plaintext;
  ByteBuffer sealed;
  REQUIRE_OK(Tls13TrafficKeys(suite, secret, keys));
  REQUIRE_OK(ReadRecord(in, record));
  REQUIRE_OK(cipher.Install(CipherDirection::kDecrypt, suite, kTls13, keys));
  REQUIRE_OK(cipher.Open(record, plaintext, fault));
  // The nonce depends on the record's sequence number, so the bytes can match only if this second
  // Install makes sealing start from the number that opening used.
  REQUIRE_OK(cipher.Install(CipherDirection::kEncrypt, suite, kTls13, keys));
  REQUIRE_OK(cipher.Seal(record, sealed));
  CHECK(ToHex(sealed) == recordHex);
  return BufferOf(record.fragment);
}

ByteBuffer SharedSecret(const Trace& trace) {
  const auto message = FromHex(trace.serverHello);
  ServerHelloMessage hello;
  ReceivedExtensions found;
  ExtensionFault fault;
  KeyShare share;
  REQUIRE_OK(ReadServerHello(ByteView(message).subspan(kHandshakeHeaderLength), hello));
  REQUIRE_OK(ReadExtensionBlock(hello.extensions, fault, found));
  ByteReader in(found.Find(ExtensionType::kKeyShare).value());
  REQUIRE_OK(ReadKeyShare(in, share));

  EcKeyParts key;
  KeyExchangeContext exchange;
  ByteBuffer secret;
  key.curveId = share.group == kGroupX25519 ? CurveId::kX25519 : CurveId::kSecp256r1;
  // An X25519 private key goes into privateKey, a P-256 scalar into d. The public half is computed
  // from it before the context takes the key.
  REQUIRE_OK((share.group == kGroupX25519 ? key.privateKey : key.d).Assign(FromHex(trace.privateKey)));
  REQUIRE_OK(ComputeEcPublicKey(key));
  REQUIRE_OK(exchange.SetOwnEcKey(key));
  REQUIRE_OK(exchange.SetPeerPublic(share.publicValue));
  REQUIRE_OK(exchange.Tls13SharedSecret(secret));
  return secret;
}

/// Follows a trace as its client, and gives the key that the ticket in it stands for, if there is one.
ByteBuffer Follow(const Trace& trace, ByteView psk) {
  Tls13KeySchedule schedule;
  ByteBuffer transcript = BufferOf(FromHex(trace.firstHello));
  const auto derive = [&](const char* label) {
    ByteBuffer secret;
    REQUIRE_OK(schedule.DeriveSecret(label, transcript, secret));
    return secret;
  };
  const auto checkEndsInFinished = [&](ByteView secret) {
    ByteBuffer expected;
    // A Finished message authenticates what came before it, so its own 36 bytes at the end of the
    // transcript are left out.
    REQUIRE_OK(Tls13VerifyData(kHash, secret, transcript.View().first(transcript.Length() - 36), expected));
    CHECK(ToHex(transcript.View().last(32)) == ToHex(expected));
  };

  // After a retry request the first ClientHello counts only as its hash. In a trace without a
  // retry the transcript is still empty here and nothing is replaced.
  if (!transcript.IsEmpty()) REQUIRE_OK(ReplaceFirstHelloByHash(kHash, transcript.Length(), transcript));
  REQUIRE_OK(transcript.AppendAll({FromHex(trace.retryRequest), FromHex(trace.clientHello)}));
  REQUIRE_OK(schedule.Start(kHash, psk));
  if (ByteBuffer binder; !psk.empty()) {
    // The binder covers the ClientHello up to the binder list, since it cannot cover itself. The
    // early traffic secret below takes the whole ClientHello.
    REQUIRE_OK(
        Tls13PskBinder(kHash, psk, transcript.View().first(transcript.Length() - SingleBinderListLength(32)), binder));
    CHECK(ToHex(transcript.View().last(32)) == ToHex(binder));
    CHECK(OpenAndReseal(derive("c e traffic"), trace.earlyData).Text() == "ABCDEF");
  }

  REQUIRE_OK(transcript.Append(FromHex(trace.serverHello)));
  REQUIRE_OK(schedule.Advance(SharedSecret(trace)));
  // Both handshake secrets end at the ServerHello, so they must be derived before the server's
  // flight is appended. The client's is kept for its Finished message further down.
  const ByteBuffer clientSecret = derive("c hs traffic");
  const ByteBuffer serverSecret = derive("s hs traffic");
  REQUIRE_OK(transcript.Append(OpenAndReseal(serverSecret, trace.serverFlight)));
  checkEndsInFinished(serverSecret);

  REQUIRE_OK(schedule.Advance());
  OpenAndReseal(derive("c ap traffic"), trace.firstClientRecord);
  const ByteBuffer fromServer = OpenAndReseal(derive("s ap traffic"), trace.firstServerRecord);
  // With early data the client's Finished also covers EndOfEarlyData. That message has an empty
  // body, so it is built here instead of being read from the trace.
  if (!psk.empty()) REQUIRE_OK(AppendHandshakeMessage(HandshakeType::kEndOfEarlyData, {}, transcript));
  REQUIRE_OK(transcript.Append(OpenAndReseal(clientSecret, trace.clientFinished)));
  checkEndsInFinished(clientSecret);

  ByteBuffer nextPsk;
  // If the server's first record does not parse as a ticket, the returned key stays empty. The
  // resumption secret needs the client's Finished in the transcript, so it cannot be derived
  // sooner.
  if (NewSessionTicketMessage ticket; ReadNewSessionTicket13(fromServer.DataAt(kHandshakeHeaderLength), ticket).Ok()) {
    REQUIRE_OK(Tls13ResumptionPsk(kHash, derive("res master"), ticket.nonce, nextPsk));
  }
  return nextPsk;
}

TEST_CASE("the traces of RFC 8448: a full handshake, its resumption with early data, and a retry") {
  const ByteBuffer psk = Follow(kSimpleTrace, {});
  REQUIRE(psk.Length() == 32);
  Follow(kResumedTrace, psk);
  Follow(kRetriedTrace, {});
}

}  // namespace
}  // namespace tamble
