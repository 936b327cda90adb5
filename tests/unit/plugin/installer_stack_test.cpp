// What a real installer cannot show: other string sizes, and missing and over-long entries.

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

TEST_CASE("a command runs without a stack") { FakeInstaller().CallWithStack("Replace", nullptr); }

}  // namespace
}  // namespace tamble
