#pragma once

#include "framework/compression/inflater.h"
#include "net/http/response_head.h"

namespace tamble {

/// Undoes a body's content coding, in constant memory. Its failures are set on the component that it is given.
class ContentDecoder {
 public:
  explicit ContentDecoder(Component& errors) : errors(errors) {}

  void Start(ContentCoding newCoding);
  void Reset() { Start(ContentCoding::kNone); }

  /// Takes bytes off `input`. `output` is valid until the next call, and empty only when more input is needed.
  Status Decode(ByteView& input, ByteView& output);
  /// Whether the body may end here: it is empty, or a whole stream that matches its checksum.
  Status Finish() const;

 private:
  Status Explain(Status status) const;

  Component& errors;
  ContentCoding coding = ContentCoding::kNone;
  Inflater inflater;
};

}  // namespace tamble
