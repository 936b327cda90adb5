#include "framework/tokenizer.h"

namespace tamble {

std::optional<std::string_view> Tokenizer::Next() {
  if (skipRepeatedDelimiters) rest = TrimmedFront(rest, delimiters);
  if (rest.empty()) return std::nullopt;
  const std::string_view token =
      rest.substr(0, honourQuotes ? FindOutsideQuotes(rest, delimiters) : rest.find_first_of(delimiters));
  rest = TextFrom(rest, token.size() + 1);
  return token;
}

Status SplitTrimmed(std::string_view text, char separator, PackedStringList& list) {
  for (Tokenizer pieces(text, {&separator, 1}); const auto piece = pieces.Next();) {
    const std::string_view trimmed = Trimmed(*piece, " ");
    if (!trimmed.empty()) TRY(list.AppendString(trimmed));
  }
  return kOk;
}

Status SplitString(PackedStringList& list, std::string_view text, std::string_view separator, EmptyPieces empty) {
  list.Clear();
  while (true) {
    const size_t end = separator.empty() ? kNotFound : text.find(separator);
    const std::string_view piece = Trimmed(text.substr(0, end));
    if (!piece.empty() || empty == EmptyPieces::kKeep) TRY(list.AppendString(piece));
    if (end == kNotFound) return kOk;
    text.remove_prefix(end + separator.size());
  }
}

}  // namespace tamble
