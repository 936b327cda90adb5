// The dumps of GSS-API, SPNEGO (RFC 4178) and Kerberos (RFC 4120) tokens.

#include "auth/token_dump.h"
#include "cert/der/ber_element.h"
#include "framework/code_page.h"
#include "framework/hex.h"

namespace tamble {
namespace {

constexpr std::string_view kSpnegoOid = "1.3.6.1.5.5.2";
constexpr std::string_view kKerberosOid = "1.2.840.113554.1.2.2";

/// A missing element when the bytes begin with none.
BerElement FirstElement(ByteView bytes) {
  ByteReader in(bytes);
  BerElement element;
  return ScanDerElement(in, element) ? element : BerElement();
}

BerElement Inside(const BerElement& element) { return FirstElement(element.Content()); }

/// What the field with that explicit number holds.
BerElement Field(const BerElement& sequence, uint8_t number) {
  ByteReader in(sequence.Content());
  for (BerElement field; ScanDerElement(in, field);) {
    if (field.Tag() == tag::Explicit(number)) return Inside(field);
  }
  return {};
}

/// Gives the mechanism of a framed token, and what follows it.
Status Unframe(ByteView token, ByteBuffer& mechanism, ByteView& inner) {
  const BerElement frame = FirstElement(token);
  const BerElement oid = Inside(frame);
  TRY(oid.ReadOid(mechanism));
  inner = frame.Content().subspan(oid.Bytes().size());
  return kOk;
}

class ApReqDumper {
 public:
  ApReqDumper(std::string_view indent, ByteBufferBase& trace) : indent(indent), trace(trace) {}

  // "NSG" is a deliberate spelling.
  Status KerberosApReqDump(ByteView message) {
    constexpr int32_t kApReq = 14;
    constexpr int32_t kError = 30;
    const BerElement request = Inside(FirstElement(message));
    TRY(NumberLine("Pvno : ", Field(request, 0)));
    int32_t type = 0;
    TRY(Field(request, 1).ReadInteger(type));
    if (type == kError) return trace.AppendString("NSG Type : KRB-ERROR (30)\r\n");
    if (type != kApReq) return trace.AppendAll({"\t\tNSG Type : Unknown (", type, ")\r\n"});

    TRY(trace.AppendAll({indent, "NSG Type : AP-REQ (14)\r\n"}));
    TRY(OptionsDump(Field(request, 2)));
    TRY(TicketDump(Inside(Field(request, 3))));
    return NumberLine("Authenticator Encryption Type: ", Field(Field(request, 4), 0));
  }

 private:
  Status OptionsDump(const BerElement& element) {
    ByteView options;
    TRY(element.ReadBitString(options));
    if (options.size() < sizeof(uint32_t)) return trace.AppendAll({indent, "APOptions: Unknown\r\n"});
    TRY(trace.AppendAll(
        {indent, "APOptions: use-session-key(", options[0] >> 6 & 1, ") mutual-required(", options[0] >> 5 & 1, ") "}));
    TRY(AppendHex(trace, options));
    return trace.AppendString("\r\n");
  }

  Status TicketDump(const BerElement& ticket) {
    TRY(trace.AppendAll({indent, "Ticket: \r\n"}));
    TRY(NumberLine("\tTkt-vno: ", Field(ticket, 0)));
    TRY(TextLine("\tRealm: ", Field(ticket, 1)));
    const BerElement name = Field(ticket, 2);
    TRY(NumberLine("\tPrincipal Name: type(", Field(name, 0), ")"));
    ByteReader components(Field(name, 1).Content());
    for (BerElement component; ScanDerElement(components, component);) TRY(TextLine("\t\tName: ", component));
    return kOk;
  }

  Status NumberLine(std::string_view before, const BerElement& element, std::string_view after = {}) {
    int32_t number = 0;
    TRY(element.ReadInteger(number));
    return trace.AppendAll({indent, before, number, after, "\r\n"});
  }

  Status TextLine(std::string_view before, const BerElement& element) {
    ByteView content;
    ByteBuffer text;
    TRY(element.ReadContent(content));
    TRY(AssignAnsiAsUtf8(text, AsText(content)));
    return trace.AppendAll({indent, before, text, "\r\n"});
  }

  std::string_view indent;
  ByteBufferBase& trace;
};

Status MechTokenDump(ByteView token, ByteBufferBase& trace) {
  static constexpr std::string_view kNames[] = {"KRB_AP_REQ", "KRB_AP_REP", "KRB_ERROR"};
  TRY(trace.AppendAll({"\t\tFound mech token, length is ", token.size(), ". "}));
  if (FirstElement(token).Tag() != tag::Application(0)) return trace.AppendString("\r\n");
  ByteBuffer mechanism;
  ByteView inner;
  TRY(Unframe(token, mechanism, inner));
  if (!mechanism.Equals(kKerberosOid)) return trace.AppendAll({"\t\tUnknown mech token, OID is ", mechanism, "\r\n"});

  ByteReader in(inner);
  size_t type = 0;
  TRY(in.ReadUInt16Le(type));
  if (type == 0 || type > std::size(kNames)) return trace.AppendAll({"Unknown type(", type, ")\r\n"});
  TRY(trace.AppendAll({"Kerberos ", kNames[type - 1], " token:\r\n"}));
  return ApReqDumper("\t\t\t", trace).KerberosApReqDump(in.Rest());
}

Status InitTokenDump(const BerElement& fields, ByteBufferBase& trace) {
  TRY(trace.AppendString("Init token (NegTokenInit):\r\n"));
  if (const BerElement types = Field(fields, 0); types.IsPresent()) {
    TRY(trace.AppendString("\t\tFound mech types: \r\n"));
    ByteReader in(types.Content());
    for (BerElement type; ScanDerElement(in, type);) {
      ByteBuffer oid;
      TRY(type.ReadOid(oid));
      TRY(trace.AppendAll({"\t\t\t", oid, "\r\n"}));
    }
  }
  const BerElement token = Field(fields, 2);
  return token.IsPresent() ? MechTokenDump(token.Content(), trace) : kOk;
}

Status FramedTokenDump(ByteView token, ByteBufferBase& trace) {
  TRY(trace.AppendString("Found GSS-API token:\r\n"));
  ByteBuffer mechanism;
  ByteView inner;
  TRY(Unframe(token, mechanism, inner));
  TRY(trace.AppendAll({"\tOID: ", mechanism, "\r\n"}));
  if (!mechanism.Equals(kSpnegoOid)) return trace.AppendString("Unknown token OID.");

  TRY(trace.AppendString("\tFound SPNEGO token. "));
  const BerElement choice = FirstElement(inner);
  if (choice.Tag() == tag::Explicit(0)) return InitTokenDump(Inside(choice), trace);
  if (choice.Tag() == tag::Explicit(1)) return trace.AppendString("Response token (NegTokenTarg).\r\n");
  return trace.AppendAll({"Unknown token type (", choice.Tag(), ").\r\n"});
}

}  // namespace

void GssTokenDump(ByteView token, ByteBufferBase& trace) { FramedTokenDump(token, trace).Ignore(); }

}  // namespace tamble
