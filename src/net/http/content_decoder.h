#pragma once

#include "framework/compression/inflater.h"
#include "net/response_head.h"

namespace tamble {

/// Undoes a body's codings, the last applied first, in constant memory. Its failures are set on the component that it
/// is given.
class ContentDecoder {
 public:
  explicit ContentDecoder(Component& errors) : errors(errors) {}

  /// Undoes the transfer codings of the head that the reader leaves in the body, then, with `contentToo`, its content
  /// codings. Fails for a coding that cannot be undone.
  Status Start(const ResponseHead& head, bool contentToo);
  void Reset();

  /// Decodes all of `input` and hands the result on in pieces, none of them empty. A failure of `deliver` is passed
  /// up as it is.
  template <std::invocable<ByteView> Deliver>
  Status Decode(ByteView input, Deliver deliver) {
    return DecodeFrom(0, input, deliver);
  }
  /// Whether the body may end here: each stage is empty, or a whole stream that matches its checksum.
  Status Finish() const;

 private:
  struct Stage {
    Inflater::Format format = Inflater::Format::kGzip;
    Inflater inflater;
  };

  template <class Deliver>
  Status DecodeFrom(size_t index, ByteView input, Deliver& deliver) {
    if (index == stageCount) return input.empty() ? kOk : deliver(input);
    while (!input.empty() || stages[index].inflater.IsStarted()) {
      ByteView output;
      TRY(Inflate(stages[index], input, output));
      if (output.empty()) return kOk;
      TRY(DecodeFrom(index + 1, output, deliver));
    }
    return kOk;
  }
  Status Inflate(Stage& stage, ByteView& input, ByteView& output) const;
  Status AddStages(std::span<const BodyCoding> codings);
  Status Explain(Status status) const;

  Component& errors;
  /// A transfer coding and a content coding each of the most that a head may name.
  std::array<Stage, 2 * CodingList::kMaxCodings> stages;
  size_t stageCount = 0;
};

}  // namespace tamble
