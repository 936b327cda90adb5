#include "auth/kerberos/gss_tokens.h"

#include "auth/kerberos/kerberos_crypto.h"
#include "crypto/constant_time.h"
#include "crypto/random.h"

namespace tamble {
namespace {

constexpr const char* kNotSupportedText = "Not supported";

}  // namespace

Status GssTokens::CheckAesKey() {
  const EncTypeInfo* type = FindEncType(context.encType);
  if (type == nullptr || !type->IsAes()) return errors.SetError(kGssNotSupported, kNotSupportedText);
  return CheckKey(context.encType, context.TokenKey(), errors);
}

// MIC tokens.

Status GssTokens::GssGetMic(ByteView message, ByteBufferBase& token) {
  TRY(CheckEncType(context.encType, errors));
  GssMicState state;
  return GetMic(state, message, true, token);
}

Status GssTokens::GssVerifyMic(ByteView token, ByteView message) {
  TRY(CheckEncType(context.encType, errors));
  GssMicState state;
  return VerifyMic(state, token, message, true);
}

Status GssTokens::GssGetMicBlock(ByteView piece, bool last, ByteBufferBase& token) {
  return Continue(signing, last, [&](GssMicState& state) { return GetMic(state, piece, last, token); });
}

Status GssTokens::GssVerifyMicBlock(ByteView token, ByteView piece, bool last) {
  return Continue(verifying, last, [&](GssMicState& state) { return VerifyMic(state, token, piece, last); });
}

Status GssTokens::StartMic(GssMicState& state, KeyUsage usage) {
  state.started = true;
  return state.checksum.Init(*FindEncType(context.encType), usage, context.TokenKey());
}

Status GssTokens::GetMic(GssMicState& state, ByteView piece, bool last, ByteBufferBase& token) {
  const GssTokenHeader header = GssTokenHeader::ForMic(context);
  token.Clear();
  if (!state.started) {
    TRY(CheckAesKey());
    TRY(StartMic(state, header.Usage()));
  }
  TRY(state.checksum.Update(piece, false));
  if (!last) return kOk;
  TRY(state.checksum.Update(header.Bytes(), true));
  TRY(token.AssignAll({header.Bytes(), state.checksum.Value()}));
  context.CountToken();
  return kOk;
}

Status GssTokens::VerifyMic(GssMicState& state, ByteView token, ByteView piece, bool last) {
  if (!state.started) {
    GssTokenHeader header;
    TRY(CheckAesKey());
    TRY(header.ReadMic(token, errors));
    TRY(state.token.Assign(token));
    TRY(StartMic(state, header.Usage()));
  }
  TRY(state.checksum.Update(piece, false));
  if (!last) return kOk;
  TRY(state.checksum.Update(state.token.View().first(kGssHeaderSize), true));
  if (ConstantTimeEquals(state.checksum.Value(), state.token.DataAt(kGssHeaderSize))) return kOk;
  return errors.SetError(kKerberosIntegrity, "Invalid checksum in the MIC Token");
}

// Wrap tokens: the header, then the encrypted message and a copy of the header.

/// The padding of DES would follow the copy, which the receiver could then not find.
Status GssTokens::CheckWrapType() {
  return context.encType == EncType::kDesCbcMd5 ? errors.SetError(kGssNotSupported, kNotSupportedText) : kOk;
}

Status GssTokens::RemoveHeaderCopy(const GssTokenHeader& header, ByteBufferBase& plaintext) {
  if (plaintext.Length() < kGssHeaderSize) return errors.SetError(kKerberosIntegrity, kWrapTooShortText);
  if (!EqualBytes(plaintext.View().last(kGssHeaderSize), header.Bytes())) {
    return errors.SetError(kKerberosIntegrity, "Wrap token contains inconsistent header content");
  }
  plaintext.Truncate(plaintext.Length() - kGssHeaderSize);
  return kOk;
}

Status GssTokens::GssWrap(ByteView message, ByteBufferBase& token) {
  TRY(CheckWrapType());
  const GssTokenHeader header = GssTokenHeader::ForWrap(context);
  SecureByteBuffer plaintext;
  ByteBuffer cipher;
  TRY(plaintext.AssignAll({message, header.Bytes()}));
  TRY(KerberosEncrypt(context.encType, plaintext, context.TokenKey(), header.Usage(), cipher, errors));
  TRY(token.AssignAll({header.Bytes(), cipher}));
  context.CountToken();
  return kOk;
}

Status GssTokens::GssUnwrap(ByteView token, ByteBufferBase& message) {
  TRY(CheckWrapType());
  GssTokenHeader header;
  SecureByteBuffer plaintext;
  TRY(header.ReadWrap(token, errors));
  TRY(KerberosDecrypt(context.encType, token.subspan(kGssHeaderSize), context.TokenKey(), header.Usage(), plaintext,
                      errors));
  TRY(RemoveHeaderCopy(header, plaintext));
  return message.Assign(plaintext);
}

Status GssTokens::GssWrapBlock(ByteView piece, bool last, ByteBufferBase& out) {
  out.Clear();
  return Continue(wrapping, last, [&](GssWrapState& state) { return Wrap(state, piece, last, out); });
}

Status GssTokens::GssUnwrapBlock(ByteView piece, bool last, ByteBufferBase& out) {
  out.Clear();
  const Status status =
      Continue(unwrapping, last, [&](GssWrapState& state) { return Unwrap(state, piece, last, out); });
  if (status.Failed()) out.Clear();
  return status;
}

Status GssTokens::StartStream(GssWrapState& state, CipherDirection direction) {
  state.type = FindEncType(context.encType);
  return state.stream.Init(*state.type, state.header.Usage(), context.TokenKey(), direction);
}

Status GssTokens::Wrap(GssWrapState& state, ByteView piece, bool last, ByteBufferBase& out) {
  if (state.type == nullptr) {
    SecureByteBuffer confounder;
    state.header = GssTokenHeader::ForWrap(context);
    TRY(CheckAesKey());
    TRY(StartStream(state, CipherDirection::kEncrypt));
    TRY(RandomBytes(state.type->confounderSize, confounder));
    TRY(out.Append(state.header.Bytes()));
    TRY(state.stream.Update(confounder, out, false));
  }
  TRY(state.stream.Update(piece, out, false));
  if (!last) return kOk;
  TRY(state.stream.Update(state.header.Bytes(), out, true));
  TRY(out.Append(state.stream.Mac()));
  context.CountToken();
  return kOk;
}

Status GssTokens::Unwrap(GssWrapState& state, ByteView piece, bool last, ByteBufferBase& out) {
  TRY(state.heldBack.Append(piece));
  if (state.type == nullptr) {
    TRY(CheckAesKey());
    if (state.heldBack.Length() < kGssHeaderSize)
      return last ? errors.SetError(kKerberosInvalid, kWrapTooShortText) : kOk;
    TRY(state.header.ReadWrap(state.heldBack, errors));
    TRY(StartStream(state, CipherDirection::kDecrypt));
    state.heldBack.RemoveFront(kGssHeaderSize);
    state.confounderLeft = state.type->confounderSize;
  }
  return DecryptHeldBack(state, last, out);
}

// Any bytes may turn out to be the last, so as many as the header's copy and the MAC take are always held back.
Status GssTokens::DecryptHeldBack(GssWrapState& state, bool last, ByteBufferBase& out) {
  const size_t macSize = state.type->macSize;
  const size_t least = (state.decrypting ? 0 : state.type->confounderSize) + kGssHeaderSize + macSize;
  if (state.heldBack.Length() < least) return last ? errors.SetError(kKerberosInvalid, kWrapTooShortText) : kOk;
  state.decrypting = true;

  const size_t ready = state.heldBack.Length() - macSize - (last ? 0 : kGssHeaderSize);
  TRY(state.stream.Update(state.heldBack.View().first(ready), out, last));
  state.heldBack.RemoveFront(ready);

  const size_t confounder = std::min(state.confounderLeft, out.Length());
  out.RemoveFront(confounder);
  state.confounderLeft -= confounder;
  if (!last) return kOk;
  if (!ConstantTimeEquals(state.stream.Mac(), state.heldBack)) return RefuseCipherText(errors);
  return RemoveHeaderCopy(state.header, out);
}

}  // namespace tamble
