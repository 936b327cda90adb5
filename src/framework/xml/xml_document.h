#pragma once

#include "framework/component.h"
#include "framework/xml/xml_parser.h"

namespace tamble {

/// One XML document as a component: the parser, its options as Config keywords, and its failures as the error state.
/// A derived class hears the parser's events by overriding them.
class XmlDocument : public Component, public XmlEventHandler {
 public:
  XmlDocument() { Reset(); }

  /// Applies the owner's `CharsetMode`, then clears the error, which sets it from the system again. The document and
  /// the parser's options stay.
  void Reset();
  Status Config(const ConfigRequest& request, ByteBuffer& result) override;

  Status Parse(std::string_view text) { return Report(parser.Parse(text)); }
  /// Fails unless the document is complete.
  Status Finish() { return Report(parser.Finish()); }
  Status SetXPath(std::string_view path) { return Report(parser.SetXPath(path)); }
  XmlCursor Selected() const { return parser.Selected(); }

  XmlParser parser;
  /// Stored only.
  bool ErrorOnEmptyAttr = false;

 private:
  Status Report(Status status) { return status.Ok() ? status : SetError(status, parser.ErrorText()); }

  template <XmlSpan (XmlCursor::*kSpan)() const>
  static Status QueryOriginalText(XmlDocument& document, const ConfigRequest& request, ByteBuffer& result);
};

}  // namespace tamble
