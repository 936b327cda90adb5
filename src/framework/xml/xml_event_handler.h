#pragma once

#include "framework/byte_buffer.h"

namespace tamble {

/// An element's name, taken apart.
struct XmlName {
  std::string_view uri;
  /// Empty unless a namespace is declared for it.
  std::string_view prefix;
  std::string_view local;
  /// As it is written.
  std::string_view qualified;
};

/// What XmlParser reports. A handler that fails ends the parse with its status.
class XmlEventHandler {
 public:
  virtual ~XmlEventHandler() = default;

  virtual Status StartElement(const XmlName& /*name*/, bool /*isEmptyTag*/) { return kOk; }
  virtual Status EndElement(const XmlName& /*name*/, bool /*isEmptyTag*/) { return kOk; }
  virtual Status StartPrefixMapping(std::string_view /*prefix*/, std::string_view /*uri*/) { return kOk; }
  virtual Status EndPrefixMapping(std::string_view /*prefix*/) { return kOk; }
  virtual Status Characters(std::string_view /*text*/) { return kOk; }
  virtual Status IgnorableWhitespace(std::string_view /*text*/) { return kOk; }
  /// `entity` is what stands between '&' and ';'. The handler may change what it is replaced by.
  virtual Status EvalEntity(std::string_view /*entity*/, ByteBuffer& /*value*/) { return kOk; }
  virtual Status Comment(std::string_view /*text*/) { return kOk; }
  virtual Status PI(std::string_view /*text*/) { return kOk; }
  /// A declaration, such as DOCTYPE.
  virtual Status Meta(std::string_view /*text*/) { return kOk; }
  virtual Status SpecialSection(std::string_view /*keyword*/, std::string_view /*text*/) { return kOk; }
  /// An unknown prefix that the options let pass.
  virtual void Error(Status /*code*/, std::string_view /*text*/) {}
};

}  // namespace tamble
