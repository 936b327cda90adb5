#pragma once

// The AP-REQ (RFC 4120, 5.5.1) as the client writes it.

#include "auth/kerberos/kerberos_der.h"

namespace tamble {

inline constexpr uint32_t kApOptionUseSessionKey = 0x40000000;
inline constexpr uint32_t kApOptionMutualRequired = 0x20000000;

namespace ap_req {
enum : uint8_t { kPvno, kMsgType, kOptions, kTicket, kAuthenticator, kFieldCount };
}

namespace authenticator {
enum : uint8_t { kVno, kCrealm, kCname, kChecksum, kCusec, kCtime, kSubkey, kSeqNumber, kAuthorizationData };
}

/// A ticket, and what it takes to use it.
struct TicketCredential {
  std::string_view user;
  std::string_view realm;
  /// The whole Ticket element.
  ByteView ticket;
  EncryptionKey sessionKey;
};

/// For the ticket-granting service, bound to the body of the request that carries it.
Status BuildTgsApReq(const TicketCredential& credential, ByteView requestBody, ByteBufferBase& apReq,
                     Component& errors);

/// For the service, asking for mutual authentication, with a fresh subkey that is not kept. `gssChecksum`, unless it
/// is empty, is sent as the checksum of RFC 4121, 4.1.1.
Status BuildServiceApReq(const TicketCredential& credential, ByteView gssChecksum, int32_t sequenceNumber,
                         ByteBufferBase& apReq, Component& errors);

}  // namespace tamble
