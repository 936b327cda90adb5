// What a real installer cannot show: other string sizes, missing and over-long entries, and what a command leaves
// behind.

#include <malloc.h>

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

DWORD NextThreadLocalSlot() {
  const DWORD slot = TlsAlloc();
  TlsFree(slot);
  return slot;
}

/// What is allocated from the C library's heap, which the DLL shares with this program.
size_t HeapBytesInUse() {
  size_t total = 0;
  for (_HEAPINFO block{}; _heapwalk(&block) == _HEAPOK;) total += block._useflag == _USEDENTRY ? block._size : 0;
  return total;
}

TEST_CASE("loading and freeing the module leaves no memory and no thread-local slot behind") {
  FakeInstaller().Call("GetRandomText");  // The system's own libraries may keep something from their first use.
  const DWORD slot = NextThreadLocalSlot();
  const size_t bytes = HeapBytesInUse();
  for (int i = 0; i < 5; ++i) FakeInstaller().Call("GetRandomText");
  CHECK(HeapBytesInUse() == bytes);
  CHECK(NextThreadLocalSlot() == slot);
  CHECK(GetModuleHandleA("Tamble2.dll") == nullptr);
}

}  // namespace
}  // namespace tamble
