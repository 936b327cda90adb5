#pragma once

#include "net/schannel/credentials.h"
#include "tls/alert.h"

namespace tamble {

/// What one call into Schannel gave.
struct SchannelOutcome {
  SECURITY_STATUS result = SEC_E_INVALID_HANDLE;
  /// How many bytes at the end of the input belong to the next call.
  size_t extra = 0;
  /// Records for the peer. After a failure, the alert that tells of it.
  ByteBuffer token;
  /// Decrypted data, inside the input.
  ByteView data;
};

/// Owns the Schannel context of one connection, and hides the buffer lists through which it is spoken to. Without a
/// context every call gives SEC_E_INVALID_HANDLE, so a stale handle never reaches Windows.
class SecurityContext {
 public:
  explicit SecurityContext(SchannelCredentials& credentials) : credentials(credentials) {}
  SecurityContext(const SecurityContext&) = delete;
  SecurityContext& operator=(const SecurityContext&) = delete;
  ~SecurityContext() { Delete(); }

  /// Makes a context and its ClientHello. `applicationProtocols` is a SEC_APPLICATION_PROTOCOLS, or empty.
  SchannelOutcome Create(const char* target, MutableByteView applicationProtocols);
  void Delete();
  /// Null without a context.
  CtxtHandle* Handle() { return exists ? &handle : nullptr; }

  SchannelOutcome Handshake(MutableByteView input);
  /// Decrypts the first record of the input where it lies.
  SchannelOutcome Decrypt(MutableByteView input);
  /// Appends one record to `out`. `room` holds a header, the data and a trailer of the given sizes.
  SECURITY_STATUS Encrypt(ByteView data, const SecPkgContext_StreamSizes& sizes, MutableByteView room, ByteBuffer& out);
  SchannelOutcome MakeCloseNotify();
  SchannelOutcome MakeAlert(AlertLevel level, Alert alert);

  template <class Answer>
  SECURITY_STATUS Query(ULONG attribute, Answer& answer) {
    return exists ? SecurityApi::QueryContextAttributesA(&handle, attribute, &answer) : SEC_E_INVALID_HANDLE;
  }

 private:
  SECURITY_STATUS ApplyControlToken(void* token, size_t size);
  SchannelOutcome Initialize(const char* target, std::span<SecBuffer> input, CtxtHandle* newContext);

  SchannelCredentials& credentials;
  CtxtHandle handle{};
  bool exists = false;
};

}  // namespace tamble
