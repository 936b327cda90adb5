#include "auth/token_dump.h"

#include "auth/ntlm_message.h"
#include "cert/der/tags.h"
#include "framework/base64.h"
#include "framework/hex.h"
#include "framework/unicode.h"

namespace tamble {
namespace {

using namespace ntlm;

class NtlmDumper {
 public:
  NtlmDumper(ByteView token, ByteBufferBase& trace) : message(token), trace(trace) {}

  Status Dump() {
    TRY(trace.AppendAll({"Found NTLM token:\r\n\tLength: ", message.Length(), "\r\n\tNTLMSSP Signature: NTLMSSP\r\n"}));
    if (message.IsOfType(MessageType::kNegotiate)) return NtlmNegotiateDump();
    if (message.IsOfType(MessageType::kChallenge)) return NtlmChallengeDump();
    return message.IsOfType(MessageType::kAuthenticate) ? NtlmAuthenticateDump() : kOk;
  }

 private:
  /// A name is in UTF-16 if the flags say so.
  enum class Form : uint8_t { kCodePageText, kName, kSecret };

  Status NtlmNegotiateDump() {
    using Layout = NegotiateLayout;
    TRY(trace.AppendString("\tNTLM Message Type: Negotiate\r\n"));
    TRY(FlagsDump(Layout::kFlags));
    if (message.PayloadStart({Layout::kDomain, Layout::kWorkstation}) >= Layout::kVersion + kVersionSize) {
      TRY(NtlmVersionDump(Layout::kVersion));
    }
    TRY(NtlmFieldDump("Supplied Domain", Layout::kDomain, Form::kCodePageText));
    return NtlmFieldDump("Supplied Workstation", Layout::kWorkstation, Form::kCodePageText);
  }

  Status NtlmChallengeDump() {
    using Layout = ChallengeLayout;
    TRY(trace.AppendString("\tNTLM Message Type: Challenge\r\n"));
    TRY(FlagsDump(Layout::kFlags));
    TRY(NtlmFieldDump("Target Name", Layout::kTargetName, Form::kName));
    TRY(HexDump("Challenge", Layout::kChallenge));
    if ((flags & kLocalCall) != 0) TRY(HexDump("Reserved", Layout::kReserved));
    if ((flags & kTargetInfo) != 0) TRY(TargetInfoDump());
    return (flags & kVersion) != 0 ? NtlmVersionDump(Layout::kVersion) : kOk;
  }

  Status NtlmAuthenticateDump() {
    using Layout = AuthenticateLayout;
    TRY(trace.AppendString("\tNTLM Message Type: Authenticate\r\n"));
    const size_t fixedSize = message.PayloadStart(
        {Layout::kLmResponse, Layout::kNtResponse, Layout::kDomain, Layout::kUser, Layout::kWorkstation});
    if (fixedSize > Layout::kFlags) TRY(FlagsDump(Layout::kFlags));
    if (fixedSize > Layout::kVersion) TRY(NtlmVersionDump(Layout::kVersion));
    TRY(NtlmFieldDump("Domain Name", Layout::kDomain, Form::kName));
    TRY(NtlmFieldDump("User", Layout::kUser, Form::kName));
    TRY(NtlmFieldDump("Workstation", Layout::kWorkstation, Form::kName));
    TRY(NtlmFieldDump("LM/LMv2 Response", Layout::kLmResponse, Form::kSecret));
    TRY(NtlmFieldDump("NTLM/NTLMv2 Response", Layout::kNtResponse, Form::kSecret));
    return fixedSize > Layout::kSessionKey ? NtlmFieldDump("Session Key", Layout::kSessionKey, Form::kSecret) : kOk;
  }

  Status FlagsDump(size_t offset) {
    TRY(message.ReadUInt32(offset, flags));
    return Line("Flags", Hex(flags));
  }

  Status HexDump(std::string_view label, size_t offset) {
    ByteView bytes;
    ByteBuffer digits;
    TRY(message.ReadBytes(offset, kChallengeSize, bytes));
    TRY(AppendHex(digits, bytes));
    return Line(label, digits);
  }

  Status NtlmFieldDump(std::string_view label, size_t offset, Form form) {
    ByteView payload;
    TRY(message.ReadField(offset, payload));
    if (payload.empty()) return kOk;
    if (form == Form::kSecret) return Line(label, kTraceMask);
    ByteBuffer text;
    TRY(text.Assign(payload));
    if (form == Form::kName && (flags & kUnicode) != 0) TRY(Utf16LeToUtf8(text));
    return Line(label, text);
  }

  Status NtlmVersionDump(size_t offset) {
    ByteView version;
    TRY(message.ReadBytes(offset, kVersionSize, version));
    return trace.AppendAll({"\tOS Version: Version ", version[0], '.', version[1], " (Build ",
                            LoadLE(version.subspan(2, 2)), "); NTLM Current Revision ", version.back(), "\r\n"});
  }

  Status TargetInfoDump() {
    static constexpr std::string_view kNames[] = {
        "", " (Server name)", " (Domain name)", " (DNS server name)", " (DNS domain name)", "", "", " (Timestamp)"};
    ByteView pairs;
    TRY(message.ReadField(ChallengeLayout::kTargetInfo, pairs));
    if (pairs.empty()) return kOk;
    TRY(trace.AppendString("\tTarget Information: "));
    ByteReader in(pairs);
    TargetInfoPair pair;
    Status status;
    while ((status = pair.Read(in)).Ok() && pair.id != TargetInfoPair::kEnd) {
      const std::string_view name = pair.id < std::size(kNames) ? kNames[pair.id] : "";
      TRY(trace.AppendAll({"Type: ", pair.id, name, ", Data: ", pair.value, '\t'}));
    }
    TRY(trace.AppendString("\r\n"));
    return status;
  }

  Status Line(std::string_view label, const TextPiece& value) {
    return trace.AppendAll({'\t', label, ": ", value.Text(), "\r\n"});
  }

  MessageReader message;
  ByteBufferBase& trace;
  uint32_t flags = 0;
};

Status RawDataDump(ByteView token, bool masked, ByteBufferBase& trace) {
  constexpr size_t kLineLength = 64;
  TRY(trace.AppendString("\tRaw Data: "));
  TRY(masked ? trace.AppendString(kTraceMask) : AppendBase64(trace, token, {.lineLength = kLineLength}));
  return trace.AppendString("\r\n");
}

}  // namespace

void NtlmTokenDump(ByteView token, TokenOrigin origin, ByteBufferBase& trace) {
  if (token.empty()) return trace.AppendString("Token is empty.\r\n").Ignore();
  const MessageReader message(token);
  if (message.HasSignature()) {
    NtlmDumper(token, trace).Dump().Ignore();
  } else if ((token[0] & tag::Application(0)) == tag::Application(0)) {
    GssTokenDump(token, trace);
  } else {
    trace.AppendString("Unknown token type.\r\n").Ignore();
  }
  RawDataDump(token, origin == TokenOrigin::kOwn && !message.IsOfType(MessageType::kNegotiate), trace).Ignore();
}

}  // namespace tamble
