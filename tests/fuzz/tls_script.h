#pragma once

// Reads a fuzzer's input as a script for a hostile TLS peer. The first byte picks a kind of connection, and each step
// after it says what the peer does where the honest engine behind it would send its next message. So the input reaches
// every state, also those behind signatures and encryption. With kNoScript the rest is simply the bytes on the wire,
// which is far quicker.

#include "support/tls_relay.h"

/// A handshake frees so much that the default quarantine would have every allocation wait for a fresh page.
extern "C" __attribute__((used)) inline const char* __asan_default_options() {
  return "quarantine_size_mb=16:malloc_context_size=4";
}

namespace tamble {

class TlsScript {
 public:
  TlsScript(TlsRole attacker, ByteView input) : attacker(attacker), in(input) {}

  void Run() {
    const uint8_t choice = NextOr<uint8_t>(0xFF);
    TlsEndpoint& victim = relay[PeerOf(attacker)];
    Configure(choice);
    if (choice & kNoScript) {
      victim.Start();
      victim.Receive(AsText(in.Rest()));
    } else {
      Play();
    }
    if (victim.completions > 1 || (victim.completions == 0 && !victim.received.empty())) std::abort();
    if (victim.status.Failed() && victim.errorText.empty()) std::abort();
  }

 private:
  /// Bits of the first byte, above the three that pick the kind.
  enum Option { kMutual = 0x08, kRetry = 0x10, kResume = 0x20, kTrace = 0x40, kNoScript = 0x80 };
  enum Step { kPass, kDrop, kPatch, kCut, kInsert, kInsertInTheClear, kRawBytes, kPatchRecord, kStepCount };

  /// The next number of the script, or `otherwise` once the script has run out.
  template <class T>
  T NextOr(T otherwise) {
    T value = 0;
    if constexpr (sizeof(T) == 1) {
      return in.ReadUInt8(value).Ok() ? value : otherwise;
    } else {
      return in.ReadUInt16(value).Ok() ? value : otherwise;
    }
  }

  void Play() {
    relay.tamper = [&](TlsRole sender, Flight& flight) {
      if (sender == attacker) flight = Rewrite(flight);
    };
    relay.Connect();
    while (!in.AtEnd()) relay.Inject(attacker, Rewrite({{ContentType::kApplicationData, "data", epoch}}));
  }

  void Configure(uint8_t choice) {
    constexpr struct {
      uint32_t versions;
      const char* suites;
      const char* key;
    } kKinds[] = {
        {kTls13Bits | kTls12Bits | kTls10Bits, "TLS_AES_128_GCM_SHA256;TLS_ECDHE_ECDSA_WITH_AES_128_CBC_SHA",
         "Ed25519"},
        {kTls13Bits, "TLS_CHACHA20_POLY1305_SHA256", "RSA"},
        {kTls12Bits, "TLS_ECDHE_ECDSA_WITH_AES_128_GCM_SHA256", "Ed25519"},
        {kTls12Bits, "TLS_RSA_WITH_AES_128_CBC_SHA;TLS_RSA_EXPORT_WITH_DES40_CBC_SHA", "RSA"},
        {kTls11Bits, "TLS_ECDH_ECDSA_WITH_3DES_EDE_CBC_SHA", "ECDSA_P256"},
        {kTls10Bits, "TLS_DHE_RSA_EXPORT_WITH_DES40_CBC_SHA", "RSA"},
        {kTls10Bits, "TLS_RSA_WITH_RC4_128_MD5", "RSA"},
        {kTls13Bits | kTls12Bits | kSsl30Bits, "TLS_DH_anon_EXPORT_WITH_DES40_CBC_SHA;TLS_AES_256_GCM_SHA384",
         "Ed25519"},
    };
    const auto& kind = kKinds[choice % std::size(kKinds)];
    for (TlsEndpoint* side : {&relay.client, &relay.server}) {
      TlsSettings& settings = side->engine.settings;
      settings.protocolMask = kind.versions;
      settings.allowWeakDh = true;
      settings.maxEarlyDataSize = 100;
      settings.requireClientCertificate = choice & kMutual;
      settings.logSslPackets = choice & kTrace;
      Must(settings.SetEnabledCipherSuites(kind.suites));
      Must(settings.alpnText.AssignString("h2"));
      LoadTestCertificate(kind.key, side->engine.localCertificate);
    }
    if (choice & kRetry) Must(relay.client.engine.settings.tls13KeyShareGroups.AssignString(""));
    if ((choice & (kResume | kNoScript)) == kResume) relay.Connect();
  }

  Flight Rewrite(const Flight& honest) {
    Flight flight;
    for (const TlsMessage& message : honest) {
      epoch = message.epoch;
      while (!TakeStep(message, flight)) continue;
    }
    return flight;
  }

  /// A step is its kind, a 16-bit argument and a counted string. True once the message has been dealt with.
  bool TakeStep(TlsMessage message, Flight& flight) {
    const int step = NextOr<uint8_t>(kPass) % kStepCount;
    const size_t argument = step > kDrop ? NextOr<uint16_t>(0) : 0;
    ByteView view;
    if (step > kDrop && in.ReadVector16(view).Failed()) view = in.ReadRest();
    const std::string bytes(AsText(view.first(std::min(view.size(), kMaxFragmentLength))));
    const auto patch = [=](std::string& target) { target.replace(argument % target.size(), bytes.size(), bytes); };
    const auto type = static_cast<ContentType>(static_cast<int>(ContentType::kChangeCipherSpec) + argument % 5);

    switch (step) {
      case kDrop: return true;
      case kPatch: patch(message.bytes); break;
      case kPatchRecord: message.corrupt = patch; break;
      case kCut:
        if (message.type != ContentType::kHandshake) break;
        message = HandshakeMessage(HandshakeType{static_cast<uint8_t>(message.bytes[0])},
                                   AsBytes(std::string(AsText(message.Body()).substr(0, argument)) + bytes), epoch);
        break;
      case kInsert: flight.push_back({type, bytes, epoch}); return false;
      case kInsertInTheClear: flight.push_back({type, bytes}); return false;
      case kRawBytes: flight.push_back({.corrupt = [=](std::string& wire) { wire = bytes; }}); return false;
      default: break;
    }
    flight.push_back(message);
    return true;
  }

  const TlsRole attacker;
  ByteReader in;
  TlsRelay relay;
  int epoch = kInTheClear;
};

}  // namespace tamble
