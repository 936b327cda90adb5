#include "net/http/content_decoder.h"

#include "net/http_status.h"
#include "net/response_reader.h"

namespace tamble {

Status ContentDecoder::Start(const ResponseHead& head, bool contentToo) {
  Reset();
  if (!head.HasDecodableFraming() || (contentToo && head.contentCodings.undecodable)) {
    return SetUndecodableError(errors);
  }
  // Transfer codings were applied after the content codings, so they are the first to be undone.
  TRY(AddStages(head.TransferCodingsInBody()));
  return contentToo ? AddStages(head.contentCodings.Codings()) : kOk;
}

Status ContentDecoder::AddStages(std::span<const BodyCoding> codings) {
  for (auto coding = codings.rbegin(); coding != codings.rend(); ++coding) {
    if (stageCount == stages.size() || *coding == BodyCoding::kChunked) return SetUndecodableError(errors);
    stages[stageCount++].format = *coding == BodyCoding::kGzip ? Inflater::Format::kGzip : Inflater::Format::kZlibOrRaw;
  }
  return kOk;
}

void ContentDecoder::Reset() {
  for (Stage& stage : std::span(stages).first(stageCount)) stage.inflater.Reset();
  stageCount = 0;
}

/// A stage starts with its first byte, so that an empty body, too, is whole.
Status ContentDecoder::Inflate(Stage& stage, ByteView& input, ByteView& output) const {
  if (!stage.inflater.IsStarted()) TRY(Explain(stage.inflater.Start(stage.format)));
  return Explain(stage.inflater.Inflate(input, output));
}

Status ContentDecoder::Finish() const {
  for (const Stage& stage : std::span(stages).first(stageCount)) {
    if (stage.inflater.IsStarted()) TRY(Explain(stage.inflater.Finish()));
  }
  return kOk;
}

/// Which of several stages notices damage first depends on how the bytes were cut on their way, so then every failure
/// reads the same.
Status ContentDecoder::Explain(Status status) const {
  if (status.Ok()) return kOk;
  if (status == kInvalidGzipHeader && stageCount == 1) return errors.SetError(status, kInvalidGzipHeaderText);
  return errors.SetError(kHttpProtocolError, "Could not decompress content.");
}

}  // namespace tamble
