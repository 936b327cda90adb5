#include "auth/kerberos/gss_token_header.h"

#include "auth/kerberos/kerberos_status.h"
#include "framework/byte_reader.h"

namespace tamble {
namespace {

constexpr uint16_t kMicId = 0x0404;
constexpr uint16_t kWrapId = 0x0504;

constexpr uint8_t kSentByAcceptor = 1;
constexpr uint8_t kSealed = 2;
constexpr uint8_t kAcceptorSubkey = 4;
constexpr uint8_t kFiller = 0xFF;

// A MIC token has filler where a Wrap token has its extra count and its right rotation count.
constexpr size_t kIdAt = 0;
constexpr size_t kFlagsAt = 2;
constexpr size_t kFillerAt = 3;
constexpr size_t kExtraCountAt = 4;
constexpr size_t kRotationAt = 6;
constexpr size_t kSequenceAt = 8;

struct Rule {
  bool holds;
  const char* otherwise;
};

Status Check(std::initializer_list<Rule> rules, Component& errors) {
  for (const Rule& rule : rules) {
    if (!rule.holds) return errors.SetError(kKerberosIntegrity, rule.otherwise);
  }
  return kOk;
}

}  // namespace

GssTokenHeader GssTokenHeader::For(const GssContext& context, uint16_t id, uint8_t flags) {
  GssTokenHeader header;
  const MutableByteView bytes = header.bytes;
  StoreBE(id, bytes.first(sizeof id));
  bytes[kFlagsAt] =
      flags | (context.gssInitiator ? 0 : kSentByAcceptor) | (context.gssKey.IsEmpty() ? 0 : kAcceptorSubkey);
  std::fill(bytes.begin() + kFillerAt, bytes.begin() + (id == kMicId ? kSequenceAt : kExtraCountAt), kFiller);
  const int64_t sequenceNumber = context.gssInitiator ? context.sequenceNumber : context.apRepSequenceNumber;
  StoreBE(static_cast<uint64_t>(sequenceNumber), bytes.subspan(kSequenceAt));
  return header;
}

GssTokenHeader GssTokenHeader::ForMic(const GssContext& context) { return For(context, kMicId, 0); }
GssTokenHeader GssTokenHeader::ForWrap(const GssContext& context) { return For(context, kWrapId, kSealed); }

Status GssTokenHeader::ReadMic(ByteView token, Component& errors) {
  constexpr uint64_t kFiveFillers = 0xFFFFFFFFFF;
  const bool complete = ByteReader(token).ReadUpTo(bytes) == kGssHeaderSize;
  return Check({{complete, "Invalid MIC token: too short"},
                {Field(kIdAt, 2) == kMicId, "Invalid MIC token id"},
                {!HasFlag(kSealed), "Invalid MIC token"},
                {Field(kFillerAt, 5) == kFiveFillers, "Invalid MIC token filler"}},
               errors);
}

Status GssTokenHeader::ReadWrap(ByteView token, Component& errors) {
  const bool complete = ByteReader(token).ReadUpTo(bytes) == kGssHeaderSize;
  return Check({{complete, kWrapTooShortText},
                {Field(kIdAt, 2) == kWrapId, "Invalid Wrap token id"},
                {HasFlag(kSealed), "Invalid Wrap token: not sealed"},
                {bytes[kFillerAt] == kFiller, "Invalid Wrap token Filler"},
                {Field(kExtraCountAt, 2) == 0, "Wrap token with non-zero EC field is not supported"},
                // "RCC" is deliberate: callers compare the text.
                {Field(kRotationAt, 2) == 0, "Wrap token with non-zero RCC field is not supported"}},
               errors);
}

bool GssTokenHeader::HasFlag(uint8_t flag) const { return (bytes[kFlagsAt] & flag) != 0; }

KeyUsage GssTokenHeader::Usage() const {
  if (HasFlag(kSentByAcceptor)) return HasFlag(kSealed) ? KeyUsage::kAcceptorSeal : KeyUsage::kAcceptorSign;
  return HasFlag(kSealed) ? KeyUsage::kInitiatorSeal : KeyUsage::kInitiatorSign;
}

}  // namespace tamble
