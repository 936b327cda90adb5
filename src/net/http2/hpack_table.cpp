#include "net/http2/hpack_table.h"

namespace tamble {
namespace {

/// RFC 7541, appendix A.
constexpr HpackField kStaticTable[] = {
    {":authority", ""},
    {":method", "GET"},
    {":method", "POST"},
    {":path", "/"},
    {":path", "/index.html"},
    {":scheme", "http"},
    {":scheme", "https"},
    {":status", "200"},
    {":status", "204"},
    {":status", "206"},
    {":status", "304"},
    {":status", "400"},
    {":status", "404"},
    {":status", "500"},
    {"accept-charset", ""},
    {"accept-encoding", "gzip, deflate"},
    {"accept-language", ""},
    {"accept-ranges", ""},
    {"accept", ""},
    {"access-control-allow-origin", ""},
    {"age", ""},
    {"allow", ""},
    {"authorization", ""},
    {"cache-control", ""},
    {"content-disposition", ""},
    {"content-encoding", ""},
    {"content-language", ""},
    {"content-length", ""},
    {"content-location", ""},
    {"content-range", ""},
    {"content-type", ""},
    {"cookie", ""},
    {"date", ""},
    {"etag", ""},
    {"expect", ""},
    {"expires", ""},
    {"from", ""},
    {"host", ""},
    {"if-match", ""},
    {"if-modified-since", ""},
    {"if-none-match", ""},
    {"if-range", ""},
    {"if-unmodified-since", ""},
    {"last-modified", ""},
    {"link", ""},
    {"location", ""},
    {"max-forwards", ""},
    {"proxy-authenticate", ""},
    {"proxy-authorization", ""},
    {"range", ""},
    {"referer", ""},
    {"refresh", ""},
    {"retry-after", ""},
    {"server", ""},
    {"set-cookie", ""},
    {"strict-transport-security", ""},
    {"transfer-encoding", ""},
    {"user-agent", ""},
    {"vary", ""},
    {"via", ""},
    {"www-authenticate", ""},
};

}  // namespace

Status AppendField(HpackField field, HpackEntryList& list) {
  auto entry = MakeUnique<HpackEntry>();
  if (!entry) return kOutOfMemory;
  TRY(entry->name.AssignString(field.name));
  TRY(entry->value.AssignString(field.value));
  return list.Append(std::move(entry));
}

std::optional<HpackField> HpackTable::At(size_t index) const {
  if (index == 0) return {};
  if (index <= std::size(kStaticTable)) return kStaticTable[index - 1];
  const size_t age = index - std::size(kStaticTable);
  if (age > entries.Count()) return {};
  return entries[entries.Count() - age].Field();
}

size_t HpackTable::Find(HpackField field) const {
  for (size_t index = 1; const auto entry = At(index); ++index) {
    if (*entry == field) return index;
  }
  return kNotFound;
}

size_t HpackTable::FindName(std::string_view name) const {
  for (size_t index = 1; const auto entry = At(index); ++index) {
    if (entry->name == name) return index;
  }
  return kNotFound;
}

Status HpackTable::Add(HpackField field) {
  TRY(AppendField(field, entries));
  dynamicSize += field.Size();
  EvictTo(limit);
  return kOk;
}

void HpackTable::SetLimit(uint32_t size) {
  if (std::exchange(limit, size) == size) return;
  lowestLimit = std::min(size, lowestLimit.value_or(size));
  EvictTo(size);
}

void HpackTable::EvictTo(size_t size) {
  while (dynamicSize > size) {
    dynamicSize -= entries[0].Field().Size();
    entries.RemoveAt(0);
  }
}

}  // namespace tamble
