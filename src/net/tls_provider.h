#pragma once

#include "tls/tls_owner.h"

namespace tamble {

/// The client's end of one TLS connection at a time, run by Windows or by our own engine: bytes in, bytes out, and no
/// socket. It reports to a TlsOwner, who may call Stop from any report and is given the text of every failure.
class TlsProvider {
 public:
  /// Sends the hello.
  virtual Status Start() = 0;
  /// Takes bytes from the peer, cut in any way. A failure is final.
  virtual Status ReceiveData(ByteView bytes) = 0;
  /// `sent` counts the bytes taken, with kWouldBlock too: what the socket left of them waits for Flush.
  virtual Status Send(ByteView data, size_t& sent) = 0;
  virtual Status Flush() = 0;
  /// Nothing can be sent after it.
  virtual Status SendCloseNotify() = 0;
  /// Ends the connection without a word to the peer. Later bytes are dropped.
  virtual void Stop(bool byPeer) = 0;

  /// The peer has ended the connection in the orderly way, and has been answered.
  virtual bool ReceivedCloseNotify() const = 0;
  /// The last bytes received are only the start of a record.
  virtual bool HasPartialRecord() const = 0;
  /// The server's choice of application protocol; empty when it made none.
  virtual std::string_view NegotiatedProtocol() const = 0;

 protected:
  ~TlsProvider() = default;
};

}  // namespace tamble
