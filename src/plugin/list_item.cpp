#include "plugin/list_item.h"

namespace tamble {

size_t ListItem::FindIn(std::string_view list) const {
  const auto find = [&](size_t from) {
    return letterCase == LetterCase::kIgnored ? FindTextIgnoreCase(list, text, from) : list.find(text, from);
  };
  for (size_t at = find(0); at != kNotFound; at = find(at + 1)) {
    const std::string_view head = list.substr(0, at);
    const std::string_view tail = TextFrom(list, at + text.size());
    const bool startsItem = head.empty() || head.ends_with(separator) || text.starts_with(separator);
    const bool endsItem = tail.empty() || tail.starts_with(separator) || text.ends_with(separator);
    if (startsItem && endsItem) return at;
  }
  return kNotFound;
}

Status ListItem::AppendTo(ByteBufferBase& list) const {
  return list.AppendAll({list.IsEmpty() || list.EndsWith(separator) ? "" : separator, text});
}

Status ListItem::RemoveFrom(ByteBufferBase& list) const {
  if (text == separator) return kOk;  // Removing it would run all the items together.
  for (size_t at = FindIn(list.Text()); at != kNotFound; at = FindIn(list.Text())) {
    std::string_view head = list.Text().substr(0, at);
    std::string_view tail = TextFrom(list.Text(), at + text.size());
    if (head.ends_with(separator)) {
      head.remove_suffix(separator.size());
    } else if (tail.starts_with(separator)) {
      tail.remove_prefix(separator.size());
    }
    // An item that brought its own separator may have taken the only one between its neighbours.
    const bool apart = head.empty() || tail.empty() || head.ends_with(separator) || tail.starts_with(separator);
    TRY(list.AssignAll({head, apart ? "" : separator, tail}));
  }
  return kOk;
}

}  // namespace tamble
