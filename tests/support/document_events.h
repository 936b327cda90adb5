#pragma once

// Documents that write down their events, one line each: a word, and its texts after blanks.

#include <string>

#include "framework/json/json_document.h"
#include "framework/xml/xml_document.h"

namespace tamble {

class EventLog {
 public:
  std::string events;

 protected:
  /// Backslashes and line feeds in the texts are escaped.
  Status Note(std::string_view word, std::initializer_list<std::string_view> texts = {}) {
    events += word;
    for (const std::string_view text : texts) {
      events += ' ';
      for (const char c : text) events += c == '\n' ? "\\n" : c == '\\' ? "\\\\" : std::string(1, c);
    }
    events += '\n';
    return kOk;
  }
};

class LoggedXml : public XmlDocument, public EventLog {
  Status StartElement(const XmlName& name, bool /*isEmptyTag*/) override {
    return Note("start", {name.uri, name.local});
  }
  Status EndElement(const XmlName& name, bool /*isEmptyTag*/) override { return Note("end", {name.uri, name.local}); }
  Status StartPrefixMapping(std::string_view prefix, std::string_view uri) override {
    return Note("map", {prefix, uri});
  }
  Status EndPrefixMapping(std::string_view prefix) override { return Note("unmap", {prefix}); }
  Status Characters(std::string_view text) override { return Note("text", {text}); }
  Status IgnorableWhitespace(std::string_view text) override { return Note("blank", {text}); }
  Status Comment(std::string_view text) override { return Note("comment", {text}); }
  Status PI(std::string_view text) override { return Note("pi", {text}); }
  Status Meta(std::string_view text) override { return Note("meta", {text}); }
  Status SpecialSection(std::string_view keyword, std::string_view text) override {
    return Note("section", {keyword, text});
  }
  void Error(Status /*code*/, std::string_view text) override { Note("error", {text}).Ignore(); }
};

class LoggedJson : public JsonDocument, public EventLog {
  void OnStartDocument() override { Note("begin").Ignore(); }
  void OnStartElement(std::string_view name) override { Note("start", {name}).Ignore(); }
  void OnValue(std::string_view text) override { Note("value", {text}).Ignore(); }
  void OnEndElement(std::string_view name) override { Note("end", {name}).Ignore(); }
  void OnWhitespace(std::string_view text) override { Note("blank", {text}).Ignore(); }
  void OnEndDocument() override { Note("finish").Ignore(); }
};

/// Parses `text` in pieces of that size, and then asks whether the document is complete.
Status ParseInPieces(auto& document, std::string_view text, size_t pieceSize = kMaxSize) {
  for (size_t i = 0; i < text.size(); i += pieceSize) TRY(document.Parse(text.substr(i, pieceSize)));
  return document.Finish();
}

}  // namespace tamble
