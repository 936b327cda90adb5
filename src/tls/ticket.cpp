/*
 * Seals the session state of a server into an opaque ticket and opens it again, so that nothing
 * has to be stored here for each ticket. MakeTicket serialises the state, encrypts it and then
 * authenticates the result; OpenTicket goes the other way, and checks the MAC before it decrypts.
 * Both use one key pair that the process draws at first use and keeps only in memory, so tickets
 * do not outlive a restart.
 */
#include "tls/ticket.h"

#include <atomic>

#include "crypto/constant_time.h"
#include "crypto/random.h"
#include "tls/cipher_suite.h"
#include "tls/digest.h"

namespace tamble {
namespace {

/// Only a label: the key itself is random.
constexpr std::string_view kKeyName = "TLS13 Ticket Key";
constexpr size_t kIvLength = 16;
constexpr TlsHash kMacHash = TlsHash::kSha256;

struct TicketKey {
  uint8_t cipher[16];
  uint8_t mac[16];
};

/// Threads that come first at the same time each draw a key, and all end up with the winner's.
Status GetTicketKey(const TicketKey*& key) {
  enum class Stage { kNone, kStoring, kReady };
  static constinit std::atomic<Stage> stage = Stage::kNone;
  static constinit TicketKey shared = {};

  if (Stage expected = Stage::kNone; stage == expected) {
    TicketKey drawn;
    TRY(FillRandom(drawn.cipher));
    TRY(FillRandom(drawn.mac));
    // Only one thread moves the stage on from kNone. It sets kReady after the copy, so whoever
    // leaves the loop below sees a whole key. A failed draw returns with the stage untouched, and
    // the next call tries again.
    if (stage.compare_exchange_strong(expected, Stage::kStoring)) {
      shared = drawn;
      stage = Stage::kReady;
    }
    Wipe(drawn);
  }
  while (stage != Stage::kReady) continue;
  key = &shared;
  return kOk;
}

/// Counter mode is its own inverse.
Status ApplyKeyStream(const TicketKey& key, ByteView iv, ByteView input, ByteBuffer& output) {
  CryptoComponent holder;
  TRY(holder.CreateCipher(EngineId::kAes,
                          {.key = key.cipher, .iv = iv, .mode = CipherMode::kCtr, .padding = CipherPadding::kNone}));
  return holder.Cipher()->Encrypt(input, output);
}

Status AppendNumber(uint32_t value, size_t width, ByteBuffer& out) {
  MutableByteView added;
  TRY(out.Extend(width, added));
  StoreBE(value, added);
  return kOk;
}

// Not through a ByteStream, which does not wipe its bytes.
Status WriteState(const TicketState& state, SecureByteBuffer& out) {
  TRY(AppendNumber(state.version, 2, out));
  TRY(AppendNumber(state.cipherSuite, 2, out));
  TRY(AppendNumber(state.resumptionSecret.Length(), 2, out));
  TRY(out.Append(state.resumptionSecret));
  TRY(AppendNumber(state.created, 4, out));
  TRY(AppendNumber(state.maxEarlyData, 4, out));
  TRY(AppendNumber(state.serverName.Length(), 2, out));
  return out.Append(state.serverName);
}

// Must read the fields in the order and widths of WriteState. On failure `state` may already hold
// some of them.
Status ReadState(ByteView bytes, TicketState& state) {
  ByteReader in(bytes);
  ByteView secret;
  ByteView serverName;
  TRY(in.ReadUInt16(state.version));
  TRY(in.ReadUInt16(state.cipherSuite));
  TRY(in.ReadVector16(secret));
  TRY(in.ReadUInt32(state.created));
  TRY(in.ReadUInt32(state.maxEarlyData));
  TRY(in.ReadVector16(serverName));
  if (!in.AtEnd()) return kFailed;
  TRY(state.serverName.Assign(serverName));
  return state.resumptionSecret.Assign(secret);
}

}  // namespace

// The age counts in whole seconds: a ticket of exactly 604800 seconds still passes, one of 604801
// does not.
bool TicketState::IsUsableWith(TlsHash hash) const {
  const CipherSuite* suite = FindCipherSuiteByCode(cipherSuite);
  return suite != nullptr && suite->PrfHashForVersion(kTls13) == hash &&
         UtcNowUnixMs() / kMsPerSecond - created <= kTicketLifetimeSeconds;
}

Status MakeTicket(const TicketState& state, ByteBuffer& ticket) {
  const TicketKey* key = nullptr;
  SecureByteBuffer plain;
  ByteBuffer iv;
  ByteBuffer mac;
  TRY(GetTicketKey(key));
  TRY(WriteState(state, plain));
  TRY(RandomBytes(kIvLength, iv));
  TRY(ticket.AssignAll({kKeyName, iv}));
  // The length can go in before the encryption because counter mode without padding keeps it. A
  // 32-byte secret and no server name give 48 bytes of state, and a ticket of 16 + 16 + 2 + 48 +
  // 32 = 114 bytes.
  TRY(AppendNumber(plain.Length(), 2, ticket));
  TRY(ApplyKeyStream(*key, iv, plain, ticket));
  TRY(ComputeHmac(kMacHash, key->mac, {ticket}, mac));
  return ticket.Append(mac);
}

Status OpenTicket(ByteView ticket, TicketState& state) {
  ByteReader in(ticket);
  ByteView iv;
  ByteView encrypted;
  if (in.Skip(kKeyName.size()).Failed() || in.ReadView(kIvLength, iv).Failed() || in.ReadVector16(encrypted).Failed()) {
    return kFailed;
  }
  const TicketKey* key = nullptr;
  ByteBuffer mac;
  TRY(GetTicketKey(key));
  // The MAC covers all that was read so far, including the name, which is skipped above without a
  // comparison. What remains must be exactly the MAC, so a ticket with extra bytes at its end
  // fails too.
  TRY(ComputeHmac(kMacHash, key->mac, {ticket.first(in.Position())}, mac));
  if (!ConstantTimeEquals(in.Rest(), mac)) return kFailed;

  SecureByteBuffer plain;
  TRY(ApplyKeyStream(*key, iv, encrypted, plain));
  return ReadState(plain, state);
}

}  // namespace tamble
