#include "net/http/content_decoder.h"

#include "net/http/http_status.h"

namespace tamble {

void ContentDecoder::Start(ContentCoding newCoding) {
  coding = newCoding;
  inflater.Reset();
}

Status ContentDecoder::Decode(ByteView& input, ByteView& output) {
  if (coding == ContentCoding::kNone || (input.empty() && !inflater.IsStarted())) {
    output = std::exchange(input, {});
    return kOk;
  }
  if (!inflater.IsStarted()) {
    const bool isGzip = coding == ContentCoding::kGzip;
    TRY(Explain(inflater.Start(isGzip ? Inflater::Format::kGzip : Inflater::Format::kZlibOrRaw)));
  }
  return Explain(inflater.Inflate(input, output));
}

Status ContentDecoder::Finish() const { return inflater.IsStarted() ? Explain(inflater.Finish()) : kOk; }

Status ContentDecoder::Explain(Status status) const {
  if (status.Ok()) return kOk;
  if (status == kInvalidGzipHeader) return errors.SetError(status, kInvalidGzipHeaderText);
  return errors.SetError(kHttpProtocolError, "Could not decompress content.");
}

}  // namespace tamble
