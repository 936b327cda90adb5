#pragma once

#include "auth/kerberos/enc_type.h"
#include "framework/byte_buffer.h"

namespace tamble {

/// The keys and counters that the KDC exchange and the AP exchange leave for the per-message tokens (RFC 4121).
struct GssContext {
  ByteView TokenKey() const { return gssKey.IsEmpty() ? peerSubkey : gssKey; }
  /// Moves on to this side's next sequence number.
  void CountToken() {
    int32_t& own = gssInitiator ? sequenceNumber : apRepSequenceNumber;
    own = static_cast<int32_t>(static_cast<uint32_t>(own) + 1);
  }

  /// The type of the key in use, whichever that is at the time.
  EncType encType = EncType::kNone;
  /// Of the last ticket received.
  SecureByteBuffer sessionKey;
  /// As the acceptor: the initiator's subkey, or else the ticket's session key.
  SecureByteBuffer peerSubkey;
  /// The acceptor's subkey, from the AP-REP.
  SecureByteBuffer gssKey;
  EncType apRepSubkeyType{0};

  bool gssInitiator = true;
  /// The initiator's.
  int32_t sequenceNumber = 0;
  /// The acceptor's.
  int32_t apRepSequenceNumber = 0;
};

}  // namespace tamble
