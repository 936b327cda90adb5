// What our TLS 1.3 server spends on a ClientHello that offers its ticket many times, each with a wrong binder, against
// one that offers it once. Every copy opens, so each one's binder has to be checked.

#include <benchmark/benchmark.h>

#include "support/tls_endpoint.h"
#include "tls/handshake_messages.h"
#include "tls/hello_messages.h"
#include "tls/record.h"

namespace tamble {
namespace {

constexpr size_t kCopies = 280;

// Used both for the server that issues the ticket and for the one measured, so that their
// certificate and protocol agree.
void PrepareServer(TlsEndpoint& server) {
  LoadTestCertificate("ECDSA_P256", server.engine.localCertificate);
  server.engine.settings.protocolMask = kTls13Bits;
}

/// A resuming client's hello, in records, with its ticket offered that many times.
std::string HelloWithCopies(size_t copies) {
  TlsEndpoint client(TlsRole::kClient);
  TlsEndpoint server(TlsRole::kServer);
  PrepareServer(server);
  client.engine.settings.protocolMask = kTls13Bits;
  server.Start();
  client.Start();
  // The first handshake is a full one and brings the client a ticket. The second Start then leaves
  // a hello in the outbox that offers it.
  Exchange(client, server);
  client.Start();

  ByteReader records(AsBytes(client.outbox));
  TlsRecord record;
  ClientHelloMessage hello;
  ReceivedExtensions found;
  ExtensionFault fault;
  OfferedPsks offer;
  Must(ReadRecord(records, record));
  // Reads the message from a single record, so the client's own hello has to fit in one.
  Must(ReadClientHello(record.fragment.subspan(kHandshakeHeaderLength), hello));
  Must(ReadExtensionBlock(hello.extensions, fault, found));
  Must(ReadOfferedPsks(found.Find(ExtensionType::kPreSharedKey).value(), offer));
  ByteStream extensions;
  // Copies the extensions in their order and replaces only the ticket offer. TLS 1.3 wants that
  // extension last, and it stays where the client put it. The new binders are as long as the real
  // one.
  Must(ForEachExtension(hello.extensions, [&](ExtensionType type, ByteView body) {
    if (type != ExtensionType::kPreSharedKey) return WriteExtension(extensions, type, body);
    return WriteExtension(extensions, type, RepeatedTicketOffer(offer.identities[0], copies, offer.binders[0].size()));
  }));
  // The hello now refers to the bytes in this stream, which must last until the hello is written.
  hello.extensions = extensions.View();

  ByteStream body;
  ByteBuffer message;
  ByteBuffer wire;
  Must(WriteClientHello(hello, body));
  Must(AppendHandshakeMessage(HandshakeType::kClientHello, body.View(), message));
  // The enlarged message can exceed one record, so it is cut into fragments: with a limit of
  // 16,384 bytes, one of 40,000 becomes 16,384, 16,384 and 7,232.
  for (ByteView rest = message.View(); !rest.empty();) {
    const ByteView piece = rest.first(std::min(rest.size(), kMaxFragmentLength));
    Must(AppendRecord({ContentType::kHandshake, record.version, piece}, wire));
    rest = rest.subspan(piece.size());
  }
  return std::string(wire.Text());
}

void ServerAnswer(benchmark::State& state, size_t copies) {
  const std::string hello = HelloWithCopies(copies);
  TlsEndpoint server(TlsRole::kServer);
  PrepareServer(server);
  while (state.KeepRunning()) {
    // One server takes every pass, and Start begins a new connection, so its cost is part of the
    // time.
    server.Start();
    server.Receive(hello);
    // Wrong binders must not lead to resumption, yet the server has to answer without an error.
    // Any other outcome would measure something else, so it stops the program.
    if (!server.status.Ok() || server.outbox.empty() || server.engine.IsResumed()) std::abort();
  }
}

[[maybe_unused]] const bool kRegistered = [] {
  const std::string name = "The answer to a hello with " + std::to_string(kCopies) + " tickets";
  // The hello with one ticket stands in the peer's place, so the ratio shows what the other 279
  // copies cost.
  benchmark::RegisterBenchmark((name + "/ours").c_str(), ServerAnswer, kCopies);
  benchmark::RegisterBenchmark((name + "/with one").c_str(), ServerAnswer, 1);
  return true;
}();

}  // namespace
}  // namespace tamble
