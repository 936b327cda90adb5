#pragma once

#include "auth/kerberos/aes_cts_hmac.h"
#include "auth/kerberos/gss_token_header.h"

namespace tamble {

/// The MIC and Wrap tokens of an established context (RFC 4121, 4.2). Every operation replaces its output.
///
/// MIC tokens need an AES type, since the checksums of the others have no key; Wrap tokens also take rc4-hmac.
class GssTokens {
 public:
  GssTokens(GssContext& context, Component& errors) : context(context), errors(errors) {}

  Status GssGetMic(ByteView message, ByteBufferBase& token);
  Status GssVerifyMic(ByteView token, ByteView message);
  Status GssWrap(ByteView message, ByteBufferBase& token);
  Status GssUnwrap(ByteView token, ByteBufferBase& message);

  // The same in pieces, for the AES types. The outputs, put together, are those above. The last piece or a failure
  // ends the operation, and the next piece starts another.

  Status GssGetMicBlock(ByteView piece, bool last, ByteBufferBase& token);
  /// The token of the first piece is the one that counts.
  Status GssVerifyMicBlock(ByteView token, ByteView piece, bool last);
  Status GssWrapBlock(ByteView piece, bool last, ByteBufferBase& out);
  /// What it gives out is not authentic until the last piece has succeeded.
  Status GssUnwrapBlock(ByteView piece, bool last, ByteBufferBase& out);

 private:
  struct GssMicState {
    bool started = false;
    AesChecksum checksum;
    /// When checking.
    ByteBuffer token;
  };

  struct GssWrapState {
    /// Null until the header is known.
    const EncTypeInfo* type = nullptr;
    GssTokenHeader header;
    AesCtsStream stream;
    // When unwrapping.
    ByteBuffer heldBack;
    bool decrypting = false;
    size_t confounderLeft = 0;
  };

  /// Runs one step on the state, which is made if need be, and dropped after the last step or a failure.
  template <class State, class Step>
  static Status Continue(std::unique_ptr<State>& state, bool last, Step step) {
    if (!state) state = MakeUnique<State>();
    const Status status = state ? step(*state) : kOutOfMemory;
    if (last || status.Failed()) state.reset();
    return status;
  }

  Status CheckAesKey();
  Status CheckWrapType();
  Status StartMic(GssMicState& state, KeyUsage usage);
  Status GetMic(GssMicState& state, ByteView piece, bool last, ByteBufferBase& token);
  Status VerifyMic(GssMicState& state, ByteView token, ByteView piece, bool last);
  Status StartStream(GssWrapState& state, CipherDirection direction);
  Status Wrap(GssWrapState& state, ByteView piece, bool last, ByteBufferBase& out);
  Status Unwrap(GssWrapState& state, ByteView piece, bool last, ByteBufferBase& out);
  Status DecryptHeldBack(GssWrapState& state, bool last, ByteBufferBase& out);
  Status RemoveHeaderCopy(const GssTokenHeader& header, ByteBufferBase& plaintext);

  GssContext& context;
  Component& errors;
  std::unique_ptr<GssMicState> signing;
  std::unique_ptr<GssMicState> verifying;
  std::unique_ptr<GssWrapState> wrapping;
  std::unique_ptr<GssWrapState> unwrapping;
};

}  // namespace tamble
