#pragma once

#include "auth/ntlm_message.h"
#include "auth/token_maker.h"

namespace tamble {

/// Our own NTLM client. It only logs in: its messages deliberately carry no workstation, session key or MIC.
class InternalNtlm : public TokenMaker {
 public:
  Status SetCredentials(std::string_view account, std::string_view secret) { return StoreLogin(account, secret); }
  /// The Negotiate message when there is no input, else the answer to that Challenge. `protocol` and `server` are only
  /// traced: under "Negotiate" the messages are the same.
  Status GetToken(ByteBufferBase& out, std::string_view protocol, std::string_view server, ByteView input);

  bool UseNTLMV2 = true;
  /// In DER or PEM. When it is set, an NTLMv2 response is bound to that TLS server.
  ByteBuffer20 serverCertificate;

 private:
  /// Views of a Challenge message.
  struct Challenge {
    uint32_t flags = 0;
    ByteView nonce;
    /// The target information without its end.
    ByteView pairs;
  };
  struct Responses {
    SecureByteBuffer lm;
    SecureByteBuffer nt;
  };

  Status MakeNegotiate(ByteBufferBase& out);
  Status MakeAuthenticate(ByteBufferBase& out, ByteView input);
  static Status ReadChallenge(const ntlm::MessageReader& message, Challenge& challenge);
  Status AgreeOnFlags(uint32_t offered);
  Status RespondV1(const Challenge& challenge, ByteView ntHash, Responses& responses) const;
  Status RespondV2(const Challenge& challenge, ByteView ntHash, Responses& responses);
  Status ChannelBindingHash(ByteBufferBase& out) const;
  Status WriteAuthenticate(const Responses& responses, ByteBufferBase& out) const;
  Status RefuseChallenge(std::string_view why);
  /// Passes a step's outcome on, with that text if it is a failure.
  Status Check(Status outcome, std::string_view text) { return outcome.Ok() ? kOk : SetError(outcome, {text}); }

  /// Set by the Negotiate message, adjusted by the Challenge and sent in the Authenticate message.
  uint32_t flags = 0;
};

}  // namespace tamble
