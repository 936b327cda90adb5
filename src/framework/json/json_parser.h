#pragma once

#include "framework/json/json_status.h"
#include "framework/json/json_tree.h"

namespace tamble {

/// Reads JSON as it arrives and reports its structure. Deliberately lenient: comments, parentheses around the document
/// and trailing commas pass, and numbers are checked only by their characters.
class JsonParser {
 public:
  /// Every value, the top-level one included, lies between an Open and a Close.
  class Listener {
   public:
    /// `name` is a member's, as written between its quotes; other values have none.
    virtual Status OpenNode(std::string_view name, bool isContainerRoot) = 0;
    /// A value of this type starts at that place of the input.
    virtual void BeginValue(JsonType type, size_t position) = 0;
    /// The text of a value that is no container, as written.
    virtual Status Scalar(JsonType type, std::string_view text) = 0;
    virtual Status CloseNode(size_t position) = 0;
    virtual void Whitespace(std::string_view text) = 0;

   protected:
    ~Listener() = default;
  };

  explicit JsonParser(Listener& listener) : listener(&listener) {}

  /// A failure repeats itself from then on.
  Status Parse(std::string_view text);
  /// Ends a top-level number or keyword, and fails unless the document is complete.
  Status Finish();
  /// Whether the parser stands, or failed, after the top-level value.
  bool IsPastDocument() const { return state == &JsonParser::AfterDocument; }
  /// The failure that the parser repeats, if it has met one.
  Status Failure() const { return failure; }

 private:
  using State = Status (JsonParser::*)(char);

  Status Step(char c);
  bool IsBetweenTokens() const;
  void FlushWhitespace();
  Status Enter(State next);
  Status Reread(State next, char c);
  bool EndsBareWord(char c) const;
  bool EndsString(char c);
  Status OpenContainer(JsonType type);
  Status CloseContainer(char bracket);
  Status EndScalar(JsonType type, size_t end);
  Status EndValue(size_t end);

  // The states.
  Status Start(char c);
  Status Document(char c);
  Status Name(char c);
  Status NameText(char c);
  Status Colon(char c);
  Status FirstElement(char c);
  Status NextElement(char c);
  Status Value(char c);
  Status String(char c);
  Status Number(char c);
  Status Keyword(char c);
  Status AfterValue(char c);
  Status AfterDocument(char c);
  Status CommentStart(char c);
  Status LineComment(char c);
  Status BlockComment(char c);

  Listener* listener;
  State state = &JsonParser::Start;
  State afterComment = nullptr;
  Status failure;
  size_t position = 0;
  /// For each open container, the bracket that closes it.
  ByteBuffer closers;
  SecureByteBuffer token;
  ByteBuffer whitespace;
  /// Characters of an escape that are still to come; kEscapeLetter right after the backslash.
  int escaped = 0;
  bool afterAsterisk = false;
  bool insideParentheses = false;
};

}  // namespace tamble
