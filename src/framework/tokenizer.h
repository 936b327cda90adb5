#pragma once

// Cutting a text into tokens or into a list.

#include <optional>

#include "framework/packed_string_list.h"

namespace tamble {

/// Walks the tokens of a text, which it borrows:
///
///     for (Tokenizer words(line); const auto word = words.Next();) ...
class Tokenizer {
 public:
  explicit Tokenizer(std::string_view text, std::string_view delimiters = " \r\n\t")
      : rest(text), delimiters(delimiters) {}

  /// Nothing once the text is used up.
  std::optional<std::string_view> Next();
  /// What follows the last token and its delimiter.
  std::string_view Rest() const { return rest; }

  /// Off: adjacent delimiters give an empty token.
  bool skipRepeatedDelimiters = true;
  /// On: a run in single or double quotes holds no delimiter. The quotes stay in the token.
  bool honourQuotes = false;

 private:
  std::string_view rest;
  std::string_view delimiters;
};

/// Appends the non-empty pieces between the separators, without blanks at their ends.
Status SplitTrimmed(std::string_view text, char separator, PackedStringList& list);

enum class EmptyPieces { kKeep, kSkip };

/// Replaces the list by the pieces between the separators, without white space at their ends.
Status SplitString(PackedStringList& list, std::string_view text, std::string_view separator, EmptyPieces empty);

}  // namespace tamble
