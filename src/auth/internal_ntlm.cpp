#include "auth/internal_ntlm.h"

#include "auth/ntlm_hashes.h"
#include "crypto/crypto_component.h"
#include "crypto/random.h"
#include "framework/base64.h"
#include "framework/code_page.h"

namespace tamble {
namespace {

using namespace ntlm;

constexpr uint32_t kNegotiateFlags =
    k56Bit | k128Bit | kVersion | kExtendedSessionSecurity | kAlwaysSign | kNtlm | kRequestTarget | kOem | kUnicode;

constexpr std::string_view kMalformed = "invalid message type";

/// Narrows target information to what stands before its end, which must be there.
Status CutAtEndPair(ByteView& pairs) {
  ByteReader in(pairs);
  TargetInfoPair pair;
  do {
    pairs = in.View().first(in.Position());
    TRY(pair.Read(in));
  } while (pair.id != TargetInfoPair::kEnd);
  return kOk;
}

}  // namespace

Status InternalNtlm::GetToken(ByteBufferBase& out, std::string_view protocol, std::string_view server, ByteView input) {
  errorText.Clear();
  TRY(TraceLogin(input, {"Getting authentication token.\r\nParameters:\r\n\tprotocol=\"", protocol, '"'}));
  TRY(trace.AppendAll({", server=\"", server, "\", server side=\"False\"\r\n"}));
  TRY(TraceInput(input));

  const Status status = input.empty() ? MakeNegotiate(out) : MakeAuthenticate(out, input);
  if (status.Ok()) return TraceProduct(out.View(), "Finished getting authentication token.\r\n");
  out.Clear();
  if (status == kOutOfRange) return RefuseChallenge(kMalformed);
  return status == kOutOfMemory && errorText.IsEmpty() ? SetError(status, {"out of memory."}) : status;
}

Status InternalNtlm::MakeNegotiate(ByteBufferBase& out) {
  using Layout = NegotiateLayout;
  flags = kNegotiateFlags;
  const uint32_t sent = domain.IsEmpty() ? flags : flags | kDomainSupplied;
  MessageWriter message(out);
  TRY(message.Start(MessageType::kNegotiate, Layout::kFlags, sent, Layout::kVersion));
  return message.SetPayloadField(Layout::kDomain, domain);
}

Status InternalNtlm::MakeAuthenticate(ByteBufferBase& out, ByteView input) {
  const MessageReader message(input);
  if (!message.HasSignature()) return RefuseChallenge("invalid signature");
  Challenge challenge;
  if (ReadChallenge(message, challenge).Failed()) return RefuseChallenge(kMalformed);
  TRY(AgreeOnFlags(challenge.flags));

  SecureByteBuffer ntHash;
  Responses responses;
  TRY(NtHash(password.Text(), ntHash));
  TRY(UseNTLMV2 ? RespondV2(challenge, ntHash, responses) : RespondV1(challenge, ntHash, responses));
  return WriteAuthenticate(responses, out);
}

Status InternalNtlm::ReadChallenge(const MessageReader& message, Challenge& challenge) {
  using Layout = ChallengeLayout;
  if (!message.IsOfType(MessageType::kChallenge)) return kFailed;
  TRY(message.ReadUInt32(Layout::kFlags, challenge.flags));
  TRY(message.ReadBytes(Layout::kChallenge, kChallengeSize, challenge.nonce));
  if (ByteView name; (challenge.flags & kRequestTarget) != 0) TRY(message.ReadField(Layout::kTargetName, name));

  // The oldest servers end their message behind the challenge.
  if ((challenge.flags & kTargetInfo) == 0 || !message.Has(Layout::kTargetInfo, kDescriptorSize)) return kOk;
  TRY(message.ReadField(Layout::kTargetInfo, challenge.pairs));
  return challenge.pairs.empty() ? kOk : CutAtEndPair(challenge.pairs);
}

Status InternalNtlm::AgreeOnFlags(uint32_t offered) {
  if ((offered & (kUnicode | kOem)) == 0) return RefuseChallenge("no charset negotiated");
  if ((offered & (kNtlm | kExtendedSessionSecurity)) == 0) return RefuseChallenge("no NTLM version negotiated");
  if ((offered & kUnicode) != 0) flags &= ~kOem;
  if ((offered & kRequestTarget) != 0) flags |= kTargetInfo;
  if (!UseNTLMV2 && (offered & kExtendedSessionSecurity) == 0) flags &= ~kExtendedSessionSecurity;
  return kOk;
}

Status InternalNtlm::RespondV1(const Challenge& challenge, ByteView ntHash, Responses& responses) const {
  if ((flags & kExtendedSessionSecurity) == 0) {
    SecureByteBuffer lmHash;
    TRY(LmHash(password.Text(), lmHash));
    TRY(DesLResponse(lmHash, challenge.nonce, responses.lm));
    return DesLResponse(ntHash, challenge.nonce, responses.nt);
  }

  // The client's own challenge takes the place of the LM response.
  ByteBuffer both;
  TRY(RandomBytes(kChallengeSize, responses.lm));
  TRY(both.AssignAll({challenge.nonce, responses.lm}));
  TRY(HashOneShot(EngineId::kMd5, both, both));
  TRY(DesLResponse(ntHash, both.View().first(kChallengeSize), responses.nt));
  return responses.lm.ResizeZeroed(responses.nt.Length());
}

Status InternalNtlm::RespondV2(const Challenge& challenge, ByteView ntHash, Responses& responses) {
  ByteBuffer clientChallenge, bindings, blob;
  SecureByteBuffer key;
  TRY(RandomBytes(kChallengeSize, clientChallenge));
  TRY(Check(NtlmV2Hash(ntHash, user.Text(), domain.Text(), key), "HmacMd5 error."));
  if ((flags & kTargetInfo) == 0) {
    TRY(Check(NtlmV2Response(key, clientChallenge, challenge.nonce, responses.lm), "error creating LM response."));
  }
  TRY(Check(ChannelBindingHash(bindings), "error creating channelbinding."));
  TRY(Check(NtlmV2Blob(challenge.pairs, bindings, clientChallenge, blob), "error creating blob."));
  return Check(NtlmV2Response(key, blob, challenge.nonce, responses.nt), "error creating NT challenge response.");
}

// RFC 5929, 4, inside the structure of RFC 4121, 4.1.1.2.
Status InternalNtlm::ChannelBindingHash(ByteBufferBase& out) const {
  constexpr std::string_view kPrefix = "tls-server-end-point:";
  constexpr uint8_t kNoAddresses[16] = {};
  if (serverCertificate.IsEmpty()) return kOk;

  ByteBuffer hash;
  TRY(AssignDecodedPem(hash, "CERTIFICATE", serverCertificate));
  TRY(HashOneShot(EngineId::kSha256, hash, hash));
  ByteStream bindings;
  TRY(bindings.WriteBytes(kNoAddresses));
  TRY(bindings.WriteUInt32Le(static_cast<uint32_t>(kPrefix.size() + hash.Length())));
  TRY(bindings.WriteBytes(AsBytes(kPrefix)));
  TRY(bindings.WriteBytes(hash));
  return HashOneShot(EngineId::kMd5, bindings.View(), out);
}

// The names are deliberately in UTF-16 even for a server that offers only its OEM code page.
Status InternalNtlm::WriteAuthenticate(const Responses& responses, ByteBufferBase& out) const {
  using Layout = AuthenticateLayout;
  ByteBuffer wideDomain, wideUser;
  TRY(AssignWideFromMultiByte(wideDomain, domain.Text(), kAnsiCodePage));
  TRY(AssignWideFromMultiByte(wideUser, user.Text(), kAnsiCodePage));

  MessageWriter message(out);
  TRY(message.Start(MessageType::kAuthenticate, Layout::kFlags, flags, Layout::kVersion));
  TRY(message.SetPayloadField(Layout::kDomain, wideDomain));
  TRY(message.SetPayloadField(Layout::kUser, wideUser));
  TRY(message.SetPayloadField(Layout::kLmResponse, responses.lm));
  return message.SetPayloadField(Layout::kNtResponse, responses.nt);
}

Status InternalNtlm::RefuseChallenge(std::string_view why) {
  return SetError(kFailed, {"Could not process server's NTLM authentication token: ", why, '.'});
}

}  // namespace tamble
