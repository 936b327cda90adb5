#include "net/header_list.h"

namespace tamble {

std::string_view HeaderList::ValueOf(std::string_view name) const {
  for (size_t i = 0; i < Count(); ++i) {
    if (EqualsIgnoreCase(NameAt(i), name)) return ValueAt(i);
  }
  return {};
}

Status HeaderList::Add(std::string_view name, std::string_view value) {
  if (name.empty()) {
    if (Count() == 0) return kOk;
    if (!ValueAt(Count() - 1).empty()) TRY(entries.AppendToLast(" "));
    return entries.AppendToLast(value);
  }
  TRY(entries.AppendString(name));
  const Status status = entries.AppendString(value);
  if (status.Failed()) TRY(entries.RemoveAt(entries.Count() - 1));
  return status;
}

}  // namespace tamble
