/*
 * Checks the containers and the byte reader and writer at their edges: growth, indexes past the
 * end, sizes that cannot be met, and arguments that point into the container being changed. The
 * stream tests compare written bytes as hexadecimal text and then read them back. A refused
 * operation is followed by a look at the old contents or position, which must have survived.
 */
#include "framework/byte_stream.h"
#include "framework/packed_string_list.h"
#include "framework/typed_buffer.h"
#include "support/test.h"

namespace tamble {
namespace {

using namespace std::literals;

std::vector<std::string_view> Entries(const PackedStringList& list) { return {list.begin(), list.end()}; }

TEST_CASE("Vector keeps its elements through growth, insertion and removal") {
  Vector<ByteBuffer> list;
  // The lengths run 0, 5, 10 up to 245, so an element can be told by its length after the moves
  // below.
  for (int i = 0; i < 50; ++i) REQUIRE_OK(list.Append(BufferOf(std::string(i * 5, 'x'))));
  REQUIRE_OK(list.InsertAt(1, BufferOf("second")));
  // An index past the end inserts at the end, while RemoveAt(999) below does nothing: 50 + 2 - 1
  // leaves 51.
  REQUIRE_OK(list.InsertAt(999, BufferOf("last")));
  list.RemoveAt(0);
  list.RemoveAt(999);
  REQUIRE(list.Count() == 51);
  CHECK(list[0].Text() == "second");
  CHECK(list[49].Length() == 245);
  CHECK(list.Last()->Text() == "last");
  CHECK(list.At(51) == nullptr);

  CHECK(list.SetCount(kMaxSize) == kOutOfMemory);
  CHECK(list.Count() == 51);
}

TEST_CASE("ObjectArray keeps elements in place and copies deeply") {
  TypedBufferList list;
  CHECK(list.At(0) == nullptr);
  // The pointer is held across SetCount(100), which must add elements without moving this one.
  TypedBuffer* first = list.AppendNew();
  *first = {5, BufferOf("a\0b"sv)};
  REQUIRE_OK(list.SetCount(100));
  CHECK(list.SetCount(kMaxSize) == kOutOfMemory);
  CHECK(list.At(0) == first);

  TypedBufferList copy;
  REQUIRE_OK(copy.CopyFrom(list));
  // Clearing the source before looking at the copy shows that the two share no bytes.
  list.Clear();
  REQUIRE(copy.Count() == 100);
  CHECK(copy.begin()->tag == 5);
  CHECK(copy[0].bytes.Text() == "a\0b"sv);
}

TEST_CASE("PackedStringList edits binary entries") {
  const std::string large(300, 'x');
  PackedStringList list;
  // On an empty list this starts the first entry, since there is no last one to extend.
  REQUIRE_OK(list.AppendToLast("first"));
  REQUIRE_OK(list.AppendString("a\0b"sv));
  REQUIRE_OK(list.AppendInt(-7));
  // The argument is a view into the list itself and must survive the growth it causes: "-7"
  // becomes "-7first".
  REQUIRE_OK(list.AppendToLast(list.At(0)));
  REQUIRE_OK(list.SetStringAt(0, large));
  CHECK(Entries(list) == std::vector<std::string_view>{large, "a\0b"sv, "-7first"});

  REQUIRE_OK(list.RemoveAt(0));
  REQUIRE_OK(list.SetStringAt(1, list.At(0)));
  REQUIRE_OK(list.Resize(3));
  CHECK(Entries(list) == std::vector{"a\0b"sv, "a\0b"sv, ""sv});
  CHECK(list.IndexOf("a\0b"sv, 1) == 1);
  // Entries are compared over their full length, so "a" does not match "a\0b".
  CHECK(list.IndexOf("a") == kNotFound);
  CHECK(list.At(3).empty());
  CHECK(list.RemoveAt(3) == kOutOfRange);
  CHECK(list.SetIntAt(3, 1) == kOutOfRange);

  const std::string longest(PackedStringList::kMaxEntryLength, 'x');
  REQUIRE_OK(list.Resize(1));
  CHECK_OK(list.AppendString(longest));
  // The last entry is already at the limit, so one more byte is refused.
  CHECK(list.AppendToLast("x") == kOutOfMemory);
  CHECK(list.AppendString(longest + 'x') == kOutOfMemory);
  CHECK(list.Count() == 2);
}

TEST_CASE("ByteStream writes, patches and reads back") {
  ByteStream out;
  // The top byte is dropped: 0x01020304 is written as 02 03 04.
  REQUIRE_OK(out.WriteUInt24(0x01020304));
  // The two-byte length is that of what the callback wrote: 02 68 69 is three bytes, hence 0003.
  REQUIRE_OK(out.WriteNested(2, [&] { return out.WriteVector8(AsBytes("hi")); }));
  REQUIRE_OK(out.WriteUInt32Le(0x0A0B0C0D));
  CHECK(out.Position() == 12);
  // Writing at 14 when 12 bytes exist fills bytes 12 and 13 with zeros.
  REQUIRE_OK(out.PutUInt16At(14, 0xFFEE));
  CHECK(ToHex(out.View()) ==
        "020304"
        "0003026869"
        "0d0c0b0a"
        "0000ffee");
  // A one-byte length reaches 255 at most, so 256 bytes are refused.
  CHECK(out.WriteVector8(std::vector<uint8_t>(256)) == kOutOfRange);
  CHECK(out.WriteNested(1, [&] { return out.WriteBytes(std::vector<uint8_t>(256)); }) == kOutOfRange);

  ByteReader in(out.View());
  ByteView body;
  uint32_t word = 0;
  CHECK_OK(in.ReadUInt24(word));
  CHECK(word == 0x020304);
  CHECK_OK(in.ReadVector16(body));
  CHECK(ToHex(body) == "026869");
  CHECK_OK(in.ReadUInt32Le(word));
  CHECK(word == 0x0A0B0C0D);
}

TEST_CASE("A failed read leaves the position") {
  ByteBuffer out;
  ByteView view;
  // As a bit count, 0x19 is 25 bits and needs 4 bytes where 3 follow. The other two would wrap in
  // 32-bit sums: 0xfffffffc plus the 4 bytes of the prefix is 0, so a check that adds first would
  // let it pass.
  for (const char* hex : {"00000019 010203", "ffffffff 010203", "fffffffc 010203"}) {
    const auto bytes = FromHex(hex);
    ByteReader in(bytes);
    CHECK(in.ReadLengthPrefixed(out) == kNotEnoughData);
    CHECK(in.ReadBitCounted(out) == kNotEnoughData);
    CHECK(in.ReadVector32(view) == kNotEnoughData);
    CHECK(in.ReadView(kNotFound, view) == kNotEnoughData);
    CHECK(in.CheckRange(kNotFound, 2) == kNotEnoughData);
    CHECK(in.ReadBytes(8, out) == kNotEnoughData);
    // Seven bytes are present, so offset 5 is the last that holds two.
    CHECK(in.PeekUInt16At(5) == 0x0203);
    CHECK(!in.PeekUInt16At(6));
    CHECK(in.Position() == 0);
  }

  // Nine bits round up to two bytes, which leaves 03 04 05 for the reads below.
  const auto bytes = FromHex("00000009 0102 030405");
  ByteReader in(bytes);
  uint32_t word = 0;
  CHECK_OK(in.ReadBitCounted(out));
  CHECK(ToHex(out) == "0102");
  CHECK(in.ReadUInt32(word) == kNotEnoughData);
  CHECK(in.ReadBytes(4, out) == kNotEnoughData);
  CHECK(ToHex(out) == "0102");
  CHECK(in.PeekByte() == 3);
  std::array<uint8_t, 32> room{};
  CHECK(in.ReadUpTo(room) == 3);
  // The fourth byte is still 0, as ReadUpTo writes no further than the three bytes it reports.
  CHECK(ToHex(ByteView(room).first(4)) == "03040500");
  CHECK(in.ReadUpTo(room) == 0);
  CHECK(in.ReadUInt8(word) == kNotEnoughData);
  CHECK(!in.PeekByte());
}

}  // namespace
}  // namespace tamble
