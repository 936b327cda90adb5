/*
 * Compares the framework's byte buffers with std::string models and literal results, through
 * growth, moves, edits, searches and number text. Several cases pass a buffer its own bytes, or
 * sizes whose sums wrap around, since these are where an edit could read freed or foreign memory.
 * The last case needs the sanitizer's allocator hooks and looks into blocks as they are freed.
 */
#include <climits>

#include "support/test.h"

#if __has_include(<sanitizer/allocator_interface.h>) && !defined(_WIN32)
#include <sanitizer/allocator_interface.h>
#define CAN_WATCH_FREES
#endif

namespace tamble {
namespace {

using namespace std::literals;

TEST_CASE("A buffer keeps its bytes and its NUL between inline and heap storage") {
  std::string model;
  ByteBuffer20 buffer;
  const auto agrees = [&] { return buffer.Text() == model && buffer.CString()[model.size()] == 0; };
  // The byte value wraps after 255, so NULs stand at positions 0 and 256 and the length can't be
  // found by looking for one.
  for (int i = 0; i < 300; ++i) {
    model += static_cast<char>(i);
    REQUIRE_OK(buffer.AppendByte(static_cast<uint8_t>(i)));
    REQUIRE(agrees());
  }
  while (!model.empty()) {
    model.erase(0, 7);
    // After 42 rounds 6 of the 300 bytes remain, so the last call asks for more than there is and
    // must just empty the buffer, as erase does.
    buffer.RemoveFront(7);
    ByteBuffer20 moved = std::move(buffer);
    buffer = std::move(moved);
    REQUIRE(agrees());
  }
  buffer.DropLast();
  CHECK(agrees());
}

TEST_CASE("An argument may be the buffer's own bytes, also when it must grow") {
  for (const size_t length : {60, 140}) {
    const std::string text = "ab" + std::string(length, 'x');
    ByteBuffer buffer = BufferOf(text);
    REQUIRE_OK(buffer.Append(buffer));
    // All four arguments point into the buffer being replaced, so they must be read before it is
    // overwritten. DataAt(1) runs from the second byte to the closing NUL.
    REQUIRE_OK(buffer.AssignAll({buffer, '-', buffer, buffer.DataAt(1)}));
    CHECK(buffer.Text() == text + text + '-' + text + text + text.substr(1) + text);
    // Takes the text from its 'b' on plus the 'a' that opens the second copy. The reversed copy
    // then starts with that 'a', hence "aa" below.
    REQUIRE_OK(buffer.Assign(buffer.View().subspan(1, text.size())));
    REQUIRE_OK(buffer.AppendReversed(buffer));
    CHECK(buffer.Text() == text.substr(1) + "aa" + std::string(length, 'x') + 'b');
  }
}

TEST_CASE("Ranges outside a buffer are refused and change nothing") {
  ByteBuffer buffer = BufferOf("abcdef");
  CHECK(buffer.KeepRange(6, 7) == kOutOfRange);
  CHECK(buffer.KeepFrom(7) == kOutOfRange);
  // The sum 2 + SIZE_MAX wraps to 1, so a check that adds first would accept it. The same holds
  // for WriteAt at SIZE_MAX and for AppendRepeated, where 6 + SIZE_MAX - 2 wraps to 3.
  CHECK(buffer.Erase(2, SIZE_MAX) == kOutOfRange);
  CHECK(buffer.WriteAt(5, AsBytes("xy")) == kWritePastEnd);
  CHECK(buffer.WriteAt(SIZE_MAX, AsBytes("xy")) == kWritePastEnd);
  CHECK(buffer.Resize(kMaxSize + 1) == kOutOfMemory);
  CHECK(buffer.AppendRepeated(SIZE_MAX - 2, 0) == kOutOfMemory);
  CHECK_FALSE(buffer.ByteAt(6).has_value());  // Not the NUL that follows the bytes.
  CHECK(buffer.ByteAt(5) == 'f');
  CHECK(buffer.Text() == "abcdef");

  CHECK_OK(buffer.WriteAt(4, AsBytes("xy")));
  // A range that starts inside the buffer may run past its end and is cut: "abcdxy" becomes
  // "bcdxy".
  CHECK_OK(buffer.KeepRange(1, 100));
  CHECK_OK(buffer.Erase(1, 2));
  CHECK(buffer.Text() == "bxy");
}

TEST_CASE("Searching, comparing and trimming go by bytes") {
  ByteBuffer buffer = BufferOf("\t Ab\0aB\xC3\xA9 \r\n"sv);
  buffer.TrimWhitespace();
  CHECK(buffer.Text() == "Ab\0aB\xC3\xA9"sv);
  CHECK(buffer.EqualsIgnoreCase("aB\0AB\xC3\xA9"sv));
  CHECK_FALSE(buffer.EqualsIgnoreCase("ab"));
  // Just ASCII letters fold: the last bytes, A9 and 89, are the two cases of one accented letter
  // in UTF-8 and still differ.
  CHECK_FALSE(buffer.EqualsIgnoreCase("ab\0ab\xC3\x89"sv));
  CHECK(buffer.FindIgnoreCase("AB", 1) == 3);
  CHECK(buffer.FindIgnoreCase("AB", 4) == kNotFound);
  CHECK(buffer.Find("", 99) == 0);

  buffer = BufferOf("aaaaa");
  CHECK_OK(buffer.ReplaceAllText("", "x"));
  // Matches are taken from the left and the inserted text isn't searched again: two pairs become
  // "baa" and the fifth 'a' stays.
  CHECK_OK(buffer.ReplaceAllText("aa", "baa"));
  CHECK(buffer.Text() == "baabaaa");
}

TEST_CASE("Numbers are written and leniently read") {
  ByteBuffer text;
  REQUIRE_OK(text.AppendAll({INT64_MIN, ' ', UINT64_MAX, ' ', 0, ' ', Hex(-1), ' ', kBusy}));
  CHECK(text.Text() == "-9223372036854775808 18446744073709551615 0 0xffffffff 143");
  // The argument is the buffer's own text, so it must be read before the result replaces it.
  REQUIRE_OK(text.Format("%lld %.3s", 1LL << 40, text.CString()));
  CHECK(text.Text() == "1099511627776 -92");
  REQUIRE_OK(text.Format("%s", std::string(2000, 'x').c_str()));
  CHECK(text.Length() == 1023);

  CHECK(ParseInt("-12ab") == -12);
  CHECK(ParseInt(" 1") == 0);
  // 4294967297 is 2^32 + 1, and the lenient parser keeps the low 32 bits. ParseDecimal below
  // refuses what doesn't fit.
  CHECK(ParseInt("4294967297") == 1);
  CHECK(ParseHexInt64("+1fFfffffFz") == 0x1FFFFFFFF);
  CHECK(ParseHex32("1g") == 0x17);

  CHECK(ParseDecimal("0012") == 12);
  CHECK(ParseDecimal("9223372036854775807") == INT64_MAX);
  for (const char* refused : {"", "+1", "-1", " 1", "1 ", "0x1", "1e3", "9223372036854775808"}) {
    CAPTURE(refused);
    CHECK_FALSE(ParseDecimal(refused));
  }
}

#ifdef CAN_WATCH_FREES
TEST_CASE("No block that held a secret is freed unwiped") {
  static constexpr std::string_view kSecret = "swordfish";
  // Static, because the hooks are plain function pointers and their lambdas can't capture.
  static bool watching = false;
  static int found = 0;
  __sanitizer_install_malloc_and_free_hooks(
      [](const volatile void*, size_t) {},
      [](const volatile void* block) {
        if (!watching || !__sanitizer_get_ownership(block)) return;
        const auto* bytes = const_cast<const char*>(static_cast<const volatile char*>(block));
        found += Contains({bytes, __sanitizer_get_allocated_size(block)}, kSecret);
      });
  const auto leaksOf = []<class Buffer>(std::type_identity<Buffer>) {
    const ScopedValue watch(watching, true);
    found = 0;
    // On the heap, so that the buffer's inline bytes also lie in a block that the hook sees when
    // it is freed.
    auto buffer = std::make_unique<Buffer>();
    for (int i = 0; i < 100; ++i) REQUIRE_OK(buffer->AppendString(kSecret));
    REQUIRE_OK(buffer->ReplaceAllText("fish", "fish "));
    buffer->Truncate(200);
    buffer->Truncate(50);
    // Must come before the return, which copies the count before local objects are destroyed.
    buffer.reset();
    return found;
  };
  // The plain buffer has to leak, or the zeros below would prove nothing about the hook.
  CHECK(leaksOf(std::type_identity<ByteBuffer>()) > 0);
  CHECK(leaksOf(std::type_identity<SecureByteBuffer>()) == 0);
  const ScopedValue wiping(ProcessSettings::ZeroMemory, true);
  CHECK(leaksOf(std::type_identity<ByteBuffer>()) == 0);
}
#endif

}  // namespace
}  // namespace tamble
