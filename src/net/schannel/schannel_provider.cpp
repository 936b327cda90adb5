// A SchannelProvider's credentials, its two byte streams and its reports.

#include "net/schannel/schannel_provider.h"

#include "net/net_status.h"

namespace tamble {
namespace {

// One missing function makes the whole library count as absent, because a later call through its
// null pointer would crash.
bool IsSecurityLibraryLoaded() {
  using Api = SecurityApi;
  return Api::AcquireCredentialsHandleA && Api::FreeCredentialsHandle && Api::InitializeSecurityContextA &&
         Api::DeleteSecurityContext && Api::ApplyControlToken && Api::QueryContextAttributesA &&
         Api::FreeContextBuffer && Api::EncryptMessage && Api::DecryptMessage;
}

}  // namespace

Status SchannelProvider::AcquireSchannelCredentials() {
  if (!IsSecurityLibraryLoaded())
    return transport.TlsErrorHolder().SetError(kNoSecurityLibrary, "The security library could not be loaded");

  Certificate& local = transport.TlsLocalCertificate();
  const void* localContext = nullptr;
  if (local.Decoded() != nullptr) {
    if (const Status status = local.GetPlatformContext(localContext); status.Failed()) {
      return transport.TlsErrorHolder().SetError(status, local.ErrorText());
    }
  }
  // Stays null without a decoded local certificate, and the credentials are then acquired without
  // one.
  const auto* certificate = static_cast<PCCERT_CONTEXT>(localContext);

  const SslProviderSettings& settings = transport.TlsProviderSettings();
  // Keeping the old handle is what lets Windows resume. Whether it does is settled in the
  // handshake.
  if (settings.ReuseSSLSession && credentials.Matches(settings, certificate)) {
    owner.OnTlsLog("Resuming previous SSL session.");
    return kOk;
  }
  const SECURITY_STATUS result = credentials.Acquire(settings, certificate);
  if (result == SEC_E_OK) return kOk;
  return transport.TlsErrorHolder().SetError(kNoCredentials,
                                             {"Could not acquire security credentials: error ", Hex(result), '.'});
}

// The rest of the connection stays, so that a partial record, a close notification and the
// negotiated protocol can still be asked for. The credentials stay too, for the next Start.
void SchannelProvider::Stop(bool /*byPeer*/) {
  phase = Phase::kClosed;
  context.Delete();
  connection.pendingOutput.Clear();
  connection.encryptionRoom.Clear();
}

Status SchannelProvider::ReceiveData(ByteView bytes) {
  if (!IsOpen()) return kOk;
  TRY(connection.input.Append(bytes));
  if (phase != Phase::kEstablished) {
    Log({"Receiving ", bytes.size(), " bytes of handshake data."});
    TRY(WatchServerFlight(bytes));
  }
  // The phase is read anew on each pass, so bytes that follow the last handshake message go
  // straight to decryption.
  for (bool again = true; again && IsOpen();) {
    again = false;
    TRY(phase == Phase::kEstablished ? DecryptSchannel(again) : SchannelHandshakeStep(again));
  }
  // Consumed bytes are removed once, after the loop. An early return leaves both bytes and offset,
  // which still match.
  connection.input.RemoveFront(std::exchange(connection.inputOffset, 0));
  return kOk;
}

bool SchannelProvider::ConsumeInput(size_t extra) {
  // With 500 unread bytes and an `extra` of 120, 380 are consumed. A larger `extra` than the
  // unread input would wrap around.
  const size_t count = UnreadInput().size() - extra;
  connection.inputOffset += count;
  return count > 0;
}

/// Records that have to wait for Flush count as sent.
Status SchannelProvider::SendPlatformBuffered(ByteView records) {
  if (!IsOpen()) return kNotConnected;
  TRY(connection.pendingOutput.Append(records));
  const Status status = Flush();
  return status == kWouldBlock ? kOk : status;
}

Status SchannelProvider::Flush() {
  if (connection.pendingOutput.IsEmpty()) return kOk;
  size_t sent = 0;
  const Status status = owner.SendRaw(connection.pendingOutput, sent);
  // Done even on failure, so that a partial send is not repeated.
  connection.pendingOutput.RemoveFront(sent);
  return status;
}

// A line that finds no memory is dropped; logging never fails its caller.
void SchannelProvider::Log(TextPieces text) {
  ByteBuffer line;
  if (line.AssignAll(text).Ok()) owner.OnTlsLog(line.Text());
}

void SchannelProvider::NotifyOwner(Status code, TextPieces text) {
  ByteBuffer line;
  line.AssignAll(text).Ignore();
  if (IsOpen()) owner.OnTlsError(code, line.Text());
}

Status SchannelProvider::ReportError(Status code, TextPieces text) {
  NotifyOwner(code, text);
  ByteBuffer line;
  line.AssignAll(text).Ignore();
  // Asked again, since the owner may have called Stop in the event just raised.
  if (IsOpen()) owner.SetTlsError(code, line.Text());
  return code;
}

}  // namespace tamble
