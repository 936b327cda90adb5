// The first byte says what the rest is. Where that is an encrypted part, it is encrypted here with the right key, so
// that the parsers behind the integrity checks are reached too.

#include "support/kerberos_messages.h"

#include "auth/kerberos/ap_acceptor.h"
#include "auth/kerberos/ap_reply.h"
#include "auth/kerberos/gss_tokens.h"
#include "cert/der/der_reader.h"

using namespace tamble;
using namespace tamble::krb;

namespace {

const Key kKey = KeyOf(EncType::kRc4Hmac, 'k');

enum Kind { kAsReply, kAsReplyPart, kTgsReply, kContextToken, kTicketAndAuthenticator, kMessageToken, kKindCount };

void RunExchange(Client& client, Kind kind, const Bytes& input) {
  const auto asRep = [](const Bytes& part) { return KdcReply(11, kKey.Seal(KeyUsage::kAsReply, part)); };
  if (client.exchange.Advance(client.request).Failed()) std::abort();
  if (kind == kTgsReply && client.Receive(asRep(client.ReplyPart(kKey))).Failed()) std::abort();
  client.Receive(kind == kAsReplyPart ? asRep(input) : input).Ignore();
}

void Accept(Client& client, const Bytes& token) {
  ByteBuffer reply;
  AcceptApReq(AsBytes(token), client.keytab, {.checkTimes = token.size() % 2 == 0}, client.context, reply,
              client.errors)
      .Ignore();
  client.context.encType = kKey.type;
  client.context.sessionKey.AssignString(kKey.bytes).Ignore();
  ParseApRepToken(AsBytes(token), client.context, client.log, client.errors).Ignore();
}

void OpenToken(Client& client, ByteView token) {
  GssTokens tokens(client.context, client.errors);
  ByteBuffer out;
  client.context.encType = EncType::kAes128Sha1;
  client.context.gssKey.AssignString(kKey.bytes).Ignore();
  tokens.GssVerifyMic(token, token).Ignore();
  tokens.GssUnwrap(token, out).Ignore();
  tokens.GssUnwrapBlock(token.first(token.size() / 2), false, out).Ignore();
  tokens.GssUnwrapBlock(token.subspan(token.size() / 2), true, out).Ignore();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const auto kind = static_cast<Kind>(data[0] % kKindCount);
  const Bytes input = Str({data + 1, size - 1});

  // The AES key is in the keytab, since a hint may ask for millions of iterations over a password.
  Client client;
  const Bytes keys =
      KeytabRecord("alice", "R", 1, kKey) + KeytabRecord("alice", "R", 1, {EncType::kAes128Sha1, kKey.bytes});
  if (client.keytab.Parse(AsBytes(kKeytabStart + keys)).Failed()) std::abort();

  if (kind == kMessageToken) {
    OpenToken(client, AsBytes(input));
  } else if (kind == kContextToken) {
    Accept(client, input);
  } else if (kind == kTicketAndAuthenticator) {
    const Bytes second = input.substr(DerElementSize(AsBytes(input)));
    Accept(client,
           ApReqToken(0x20, kKey.Seal(KeyUsage::kTicket, input), kKey.Seal(KeyUsage::kApAuthenticator, second)));
  } else {
    RunExchange(client, kind, input);
  }
  return 0;
}
