#include "net/kerberos/gss_test_settings.h"

#include "framework/hex.h"
#include "net/kerberos/kerberos.h"

namespace tamble {
namespace {

/// The value of a keyword: fields with CR LF between them. A missing field is empty.
class Fields {
 public:
  explicit Fields(const ConfigRequest& request) : rest(request.value.Text()) {}

  int32_t Number() { return ParseInt(Next()); }
  bool Flag() { return EqualsIgnoreCase(Next(), "True"); }
  Status Bytes(ByteBufferBase& out) {
    out.Clear();
    return AppendFromHex(out, Next());
  }
  /// An encryption type and a key.
  Status Key(GssContext& context, ByteBufferBase& key) {
    context.encType = EncType{Number()};
    return Bytes(key);
  }

 private:
  std::string_view Next() {
    constexpr std::string_view kSeparator = "\r\n";
    const std::string_view field = rest.substr(0, rest.find(kSeparator));
    rest = TextFrom(rest, field.size() + kSeparator.size());
    return field;
  }

  std::string_view rest;
};

Status TestParseApRep(Kerberos& kerberos, const ConfigRequest& request, ByteBuffer& result) {
  GssContext& context = kerberos.context;
  Fields fields(request);
  ByteBuffer token;
  TRY(fields.Key(context, context.sessionKey));
  TRY(fields.Bytes(token));
  TRY(kerberos.ParseApRepToken(token));
  TRY(result.AssignAll({static_cast<int32_t>(context.apRepSubkeyType), "\r\n"}));
  TRY(AppendHex(result, context.gssKey));
  return result.AppendAll({"\r\n", context.apRepSequenceNumber});
}

Status TestParseApReq(Kerberos& kerberos, const ConfigRequest& request, ByteBuffer& result) {
  ByteBuffer token;
  kerberos.acceptChecks = false;  // So that a recorded token can be used.
  TRY(AppendFromHex(token, request.value.Text()));
  TRY(kerberos.AcceptApReq(token, true, result));
  return HexEncodeInPlace(result, true);
}

enum class Operation { kGetMic, kVerifyMic, kWrap, kUnwrap };

/// `last` is given for the forms that work in pieces.
Status RunOperation(GssTokens& tokens, Operation operation, ByteView input, ByteView mic, std::optional<bool> last,
                    ByteBuffer& out) {
  switch (operation) {
    case Operation::kGetMic: return last ? tokens.GssGetMicBlock(input, *last, out) : tokens.GssGetMic(input, out);
    case Operation::kVerifyMic:
      return last ? tokens.GssVerifyMicBlock(mic, input, *last) : tokens.GssVerifyMic(mic, input);
    case Operation::kWrap: return last ? tokens.GssWrapBlock(input, *last, out) : tokens.GssWrap(input, out);
    case Operation::kUnwrap: break;
  }
  return last ? tokens.GssUnwrapBlock(input, *last, out) : tokens.GssUnwrap(input, out);
}

Status TestToken(Kerberos& kerberos, Operation operation, bool inPieces, Fields fields, ByteBuffer& result) {
  GssContext& context = kerberos.context;
  ByteBuffer input;
  ByteBuffer mic;
  TRY(fields.Key(context, context.gssKey));
  if (operation == Operation::kGetMic) context.gssInitiator = true;
  if (operation == Operation::kGetMic || operation == Operation::kWrap) context.sequenceNumber = fields.Number();
  TRY(fields.Bytes(input));
  if (operation == Operation::kVerifyMic) TRY(fields.Bytes(mic));

  result.Clear();
  TRY(RunOperation(kerberos.tokens, operation, input, mic, inPieces ? std::optional(fields.Flag()) : std::nullopt,
                   result));
  return HexEncodeInPlace(result, true);
}

template <Operation kOperation, bool kInPieces = false>
Status Test(Kerberos& kerberos, const ConfigRequest& request, ByteBuffer& result) {
  return TestToken(kerberos, kOperation, kInPieces, Fields(request), result);
}

constexpr Setting<Kerberos> kSettings[] = {
    {"TestGSSParseAPRep", TestParseApRep},
    {"TestGSSParseAPReq", TestParseApReq},
    {"TestGSSGetMic", Test<Operation::kGetMic>},
    {"TestGSSGetMicBlock", Test<Operation::kGetMic, true>},
    {"TestGSSVerifyMic", Test<Operation::kVerifyMic>},
    {"TestGSSVerifyMicBlock", Test<Operation::kVerifyMic, true>},
    {"TestGSSWrap", Test<Operation::kWrap>},
    {"TestGSSWrapBlock", Test<Operation::kWrap, true>},
    {"TestGSSUNWrap", Test<Operation::kUnwrap>},
    {"TestGSSUNWrapBlock", Test<Operation::kUnwrap, true>},
};

}  // namespace

const Setting<Kerberos>* FindGssTestSetting(const ConfigRequest& request) { return FindSetting(kSettings, request); }

}  // namespace tamble
