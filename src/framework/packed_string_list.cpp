#include "framework/packed_string_list.h"

namespace tamble {

std::string_view PackedStringList::At(size_t index) const {
  if (index >= Count()) return "";
  return storage.Text().substr(StartOf(index), ends[index] - StartOf(index) - 1);
}

size_t PackedStringList::IndexOf(std::string_view text, size_t start) const {
  for (size_t i = start; i < Count(); ++i) {
    if (At(i) == text) return i;
  }
  return kNotFound;
}

Status PackedStringList::AppendBytes(ByteView bytes) {
  if (bytes.size() > kMaxEntryLength) return kOutOfMemory;
  TRY(ends.Reserve(Count() + 1));
  TRY(storage.AppendWithNul(bytes));
  return ends.Append(storage.Length());
}

Status PackedStringList::AppendToLast(std::string_view text) {
  if (IsEmpty()) return AppendString(text);
  if (text.size() > kMaxEntryLength - LengthAt(Count() - 1)) return kOutOfMemory;
  TRY(storage.AppendWithNul(AsBytes(text)));
  size_t& end = *ends.Last();
  const size_t oldNul = end - 1;
  end += text.size();
  return storage.Erase(oldNul, 1);
}

Status PackedStringList::SetBytesAt(size_t index, ByteView bytes) {
  if (index >= Count()) return kOutOfRange;
  if (bytes.size() > kMaxEntryLength) return kOutOfMemory;
  const size_t start = StartOf(index);
  const size_t oldLength = LengthAt(index);
  // The new bytes and all that follows them are appended first, so that a failure changes nothing.
  const size_t oldTail = storage.Length() - start;
  TRY(storage.AppendAll({bytes, storage.DataAt(start + oldLength)}));
  for (size_t& end : ends.MutableView().subspan(index)) end = end - oldLength + bytes.size();
  return storage.Erase(start, oldTail);
}

Status PackedStringList::RemoveAt(size_t index) {
  if (index >= Count()) return kOutOfRange;
  const size_t start = StartOf(index);
  const size_t size = ends[index] - start;
  ends.RemoveAt(index);
  for (size_t& end : ends.MutableView().subspan(index)) end -= size;
  return storage.Erase(start, size);
}

Status PackedStringList::Resize(size_t count) {
  TRY(ends.Reserve(count));
  while (Count() < count) TRY(AppendString(""));
  storage.Truncate(StartOf(count));
  ends.Truncate(count);
  return kOk;
}

void PackedStringList::Clear() {
  storage.Clear();
  ends.Clear();
}

Status PackedStringList::CopyFrom(const PackedStringList& other) {
  TRY(storage.Reserve(other.storage.Length()));
  TRY(ends.CopyFrom(other.ends));
  return storage.Assign(other.storage);
}

}  // namespace tamble
