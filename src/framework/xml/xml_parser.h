#pragma once

#include "framework/code_page.h"
#include "framework/xml/xml_input.h"
#include "framework/xml/xml_selection.h"

namespace tamble {

/// Which irregularities the XML parser lets pass, and what it keeps. Set them before parsing.
struct XmlOptions {
  /// Namespaces are resolved, end tags must match and markup must be regular.
  bool Validating = true;
  /// A tree is built, and entity references are decoded.
  bool BuildDOM = false;
  bool IgnoreBadElementPrefixes = true;
  bool IgnoreBadAttributePrefixes = true;
  bool AllowTextOutsideRoot = true;
  /// Stored only: a second root is always accepted.
  bool AllowMoreThanOneRoot = true;
  /// A name with an unknown prefix keeps it as part of its local name.
  bool IncludeUnknownPrefixes = false;
  bool KeepOriginalText = true;
  /// Comments may hold "--".
  bool HTMLComments = false;
  bool PreserveWhitespace = false;
  bool ValidateLessThanSign = true;
  /// A stray '<' or '&', and any character in an attribute's name, pass.
  bool AllowReservedCharacters = false;
  bool AllowLeadingDigit = false;
  bool DisableEvalEntityEvent = false;
  /// In text, the byte after a Shift JIS lead byte is never markup.
  bool DoubleByteText = false;
  /// What numeric character references are converted to.
  uint32_t CodePage = kAnsiCodePage;
};

/// Reads XML as it arrives, a character at a time, into events and, if asked, a tree. It reads no DTD and no external
/// entity. xml_tokenizer.cpp holds the states; xml_parser.cpp what is done with their tags and text.
class XmlParser : public XmlOptions {
 public:
  /// No more elements are open, namespaces in scope or attributes in a tag; beyond it is kOutOfMemory.
  static constexpr size_t kStackLimit = 256;

  XmlParser() = default;
  XmlParser(const XmlParser&) = delete;
  XmlParser& operator=(const XmlParser&) = delete;

  /// Forgets the document and its encoding; the options stay.
  void Reset();

  /// After a failure, only Reset() helps. An encoding that the text declares applies from the next call on.
  Status Parse(std::string_view text);
  /// Fails when the input so far ends inside markup or with open elements.
  Status Finish();
  std::string_view ErrorText() const { return errorText.Text(); }

  void SetEncoding(std::string_view name) { input.SetEncoding(name); }
  std::string_view EncodingName() const { return input.EncodingName(); }

  /// Moves the selection (see xml_selection.h).
  Status SetXPath(std::string_view path);
  std::string_view XPath() const { return selection.pathText.Text(); }
  XmlCursor Selected() const { return selection.cursor; }
  /// The input that a cursor's SubTree() or Contents() stands for.
  Status OriginalText(XmlSpan span, std::string_view& text);

  /// May be null. A handler must not parse or reset.
  XmlEventHandler* handler = nullptr;

 private:
  using State = Status (XmlParser::*)(char);

  struct Attribute {
    ByteBuffer name;
    ByteBuffer value;
  };

  struct Namespace {
    ByteBuffer prefix;
    ByteBuffer uri;
    TextPool::Ref storedUri;
    /// How many elements were open around the one that declares it.
    size_t depth = 0;
  };

  struct OpenElement {
    ByteBuffer name;
    SecureByteBuffer text;
  };

  /// Where the tokenizer stands.
  struct Scan {
    State state = &XmlParser::InText;
    State afterEntity = nullptr;
    size_t position = 0;
    size_t markupStart = 0;
    char previous = 0;
    char quote = 0;
    size_t openBrackets = 0;
    bool insideScript = false;
    /// Text not yet delivered, and its length without trailing white space.
    SecureByteBuffer text;
    size_t solidLength = 0;
    /// An element's name, or the text of other markup.
    SecureByteBuffer token;
    ByteBuffer sectionKeyword;
    ByteBuffer entity;
    Attribute attribute;
  };

  /// What the tags have built.
  struct Document {
    Vector<Attribute> attributes;
    Vector<Namespace> namespaces;
    Vector<OpenElement> open;
    /// The white space that is all that the innermost element holds so far.
    ByteBuffer blankContent;
    bool afterStartTag = false;
    XmlTree tree;
    SecureByteBuffer original;
    size_t originalStart = 0;
    Status failure;
  };

  Status Fail(Status code, TextPieces text);
  Status SetErrorCode(Status code);
  Status Feed(std::string_view text);
  bool IsLenient() const { return !Validating || AllowReservedCharacters; }
  bool IsNameStart(char c) const;

  template <class... Parameters, class... Arguments>
  Status Raise(Status (XmlEventHandler::*event)(Parameters...), Arguments&&... arguments) {
    return handler != nullptr ? (handler->*event)(std::forward<Arguments>(arguments)...) : kOk;
  }

  // The tokenizer.
  Status Enter(State next);
  Status Reread(State next, char c);
  Status AddText(std::string_view text);
  Status DeliverPending(size_t length);
  Status EndTextRun();
  Status BeginMarkup(State next);
  Status BeginEntity();
  Status EndAttribute(char c);
  Status EndOtherMarkup();
  Status RefuseAttributeName(char c);
  Status InText(char c);
  Status InTrailByte(char c);
  Status AfterTag(char c);
  Status AfterLessThan(char c);
  Status InElementName(char c);
  Status InStartTag(char c);
  Status InAttributeName(char c);
  Status AfterAttributeName(char c);
  Status BeforeValue(char c);
  Status InQuotedValue(char c);
  Status InUnquotedValue(char c);
  Status BeforeEndTagName(char c);
  Status InEndTagName(char c);
  Status AfterEndTagName(char c);
  Status InEntity(char c);
  Status InInstruction(char c);
  Status InDeclaration(char c);
  Status InComment(char c);
  Status InSectionKeyword(char c);
  Status InSection(char c);

  // Tags, text and entities.
  XmlSpan MarkupSpan() const { return {scan.markupStart, scan.position + 1}; }
  bool KeepsElements() const { return Validating || BuildDOM; }
  Status TakeAttribute(Attribute attribute);
  const Namespace* FindNamespace(std::string_view prefix) const;
  Status Resolve(std::string_view qualified, bool isAttribute, XmlName& name);
  Status OpenTag(std::string_view qualified, bool isEmptyTag);
  Status CloseTag(std::string_view qualified, bool isEmptyTag);
  Status DeliverText(std::string_view text);
  Status AddToElement(std::string_view text);
  Status EvaluateEntity(std::string_view entity, bool terminated, ByteBuffer& value);

  XmlInput input;
  Scan scan;
  Document document;
  XmlSelection selection{document.tree};
  ByteBuffer errorText;
};

}  // namespace tamble
