// However a server's frames are cut up on their way, they must come to the same.

#include <cstdlib>

#include "support/http2_recorder.h"

namespace tamble {
namespace {

std::string Run(std::string_view wire, size_t pieceSize) {
  Http2Recorder client;
  client.settings.HTTP2LocalWindowSize = 64;
  Status status = client.Request(wire.size() % 2 == 0);
  for (size_t at = 0; status.Ok() && at < wire.size(); at += pieceSize)
    status = client.Receive(wire.substr(at, pieceSize));
  if (status.Failed()) {
    if (client.errors.ErrorText().empty()) std::abort();
    return client.answer + client.log + std::string(client.errors.ErrorText());
  }
  // What the frames have left behind must carry an upload and another request.
  ByteView body = AsBytes(wire);
  if (client.connection.IsRequestOpen()) status = client.connection.SendData(body, true, 100);
  if (status.Failed() || client.connection.CloseStream().Failed() || client.Request(true).Failed()) std::abort();
  return client.answer + client.log + client.sent;
}

}  // namespace
}  // namespace tamble

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view wire = tamble::AsText({data, size});
  if (tamble::Run(wire, size) != tamble::Run(wire, size % 7 + 1)) std::abort();
  return 0;
}
