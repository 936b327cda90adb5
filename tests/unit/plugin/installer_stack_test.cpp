// What a real installer cannot show: other string sizes, and missing and over-long entries.

#include <string_view>

#include "support/fake_installer.h"

namespace tamble {
namespace {

using Texts = FakeInstaller::Texts;

TEST_CASE("a result is cut to the installer's string size") {
  CHECK(FakeInstaller{8}.Call("Clean", {"abcdefghij"}) == Texts{"ABCDEFG"});
  CHECK(FakeInstaller{1}.Call("Clean", {"abc"}) == Texts{""});
  CHECK(FakeInstaller{0}.Call("Clean", {"abc"}) == Texts{""});
}

TEST_CASE("an argument is cut to its buffer, and the entry below is untouched") {
  CHECK(FakeInstaller{8192}.Call("Clean", {std::string(2000, 'a'), "below"}) == Texts{std::string(1023, 'A'), "below"});
}

TEST_CASE("a missing argument is the empty text") {
  CHECK(FakeInstaller().Call("Clean") == Texts{""});
  CHECK(FakeInstaller().Call("Replace", {"a-b", "-"}) == Texts{"ab"});
}

constexpr int kStringSize = 128;     // Room for the whole refusal.
constexpr size_t kCommandLine = 20;  // $0 to $9 and $R0 to $R9 come first.
struct Flags {
  int32_t autoClose, allUserVariables, error;
};
struct Extras {
  Flags* flags;
};

TEST_CASE("a command without a stack pops and pushes nothing, and leaves the variables as they were") {
  for (const bool unicode : {false, true}) {
    CAPTURE(unicode);
    Flags flags{};
    Extras extras{&flags};
    std::vector<char> variables((unicode ? 2 : 1) * 25 * kStringSize);
    if (!unicode) std::string("\"C:\\setup.exe\"").copy(&variables[kCommandLine * kStringSize], kStringSize);
    const std::vector<char> before = variables;
    FakeInstaller{kStringSize, variables.data(), &extras}.CallWithStack("Replace", nullptr);
    CHECK(variables == before);
    CHECK(flags.error == (unicode ? 1 : 0));  // The refusal still reaches the installer, by its error flag.
  }
}

TEST_CASE("a Unicode installer is refused, and an ANSI one is served") {
  Flags flags{};
  Extras extras{&flags};

  std::vector<char> ansi(25 * kStringSize);
  std::string("\"C:\\setup.exe\"").copy(&ansi[kCommandLine * kStringSize], kStringSize);
  CHECK(FakeInstaller{kStringSize, ansi.data(), &extras}.Call("Replace", {"a-b", "-", "+"}) == Texts{"a+b"});
  CHECK(flags.error == 0);

  // Where an ANSI installer's $CMDLINE begins, a Unicode one keeps $R0: empty, or "x" in UTF-16.
  for (const char first : {'\0', 'x'}) {
    CAPTURE(first);
    std::vector<char> unicode(2 * 25 * kStringSize);
    unicode[kCommandLine * kStringSize] = first;
    flags.error = 0;
    const Texts left = FakeInstaller{kStringSize, unicode.data(), &extras}.Call("Replace", {"a-b", "-", "+"});
    REQUIRE(left.size() == 4);
    CHECK(left[0] == "T");  // The text is UTF-16, which ends here when read as ANSI.
    CHECK(left[1] == "a-b");
    CHECK(flags.error == 1);
  }

  // A block that ends where its memory does, as an installer's may: the wider layout lies beyond it, and is not read.
  constexpr size_t kVariables = 32;
  char* const block = static_cast<char*>(VirtualAlloc(nullptr, kVariables * kStringSize, MEM_COMMIT, PAGE_READWRITE));
  REQUIRE(block != nullptr);
  std::string("\"C:\\setup.exe\"").copy(&block[kCommandLine * kStringSize], kStringSize);
  CHECK(FakeInstaller{kStringSize, block, &extras}.Call("Replace", {"a-b", "-", "+"}) == Texts{"a+b"});
  VirtualFree(block, 0, MEM_RELEASE);

  // The text itself, without extra parameters.
  std::vector<char> unicode(2 * 25 * kStringSize);
  StackEntry* top = nullptr;
  FakeInstaller{kStringSize, unicode.data()}.CallWithStack("Clean", &top);
  REQUIRE(top != nullptr);
  const std::u16string_view text(reinterpret_cast<const char16_t*>(top->Text()));
  CHECK(std::string(text.begin(), text.end()) == kNeedsAnsiInstaller);
  CHECK(top->next == nullptr);
  GlobalFree(top);
}

}  // namespace
}  // namespace tamble
