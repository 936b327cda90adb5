// An installer loads and frees the module around every command, so whatever one round leaves behind adds up.

#include "support/fake_installer.h"
#include "support/resource_counts.h"

namespace tamble {
namespace {

/// Keeps the system's libraries loaded. What they lose whenever they are loaded is not ours to mend.
struct HeldLibraries {
  ~HeldLibraries() {
    for (const HMODULE library : libraries) FreeLibrary(library);
  }

  const HMODULE libraries[5] = {LoadLibraryA("bcrypt.dll"), LoadLibraryA("crypt32.dll"), LoadLibraryA("ncrypt.dll"),
                                LoadLibraryA("secur32.dll"), LoadLibraryA("wininet.dll")};
};

/// A download that is refused still makes a window and a socket.
void RunCommand() {
  const FakeInstaller::Texts refused = {"error", "[10061] Connection refused"};
  CHECK(FakeInstaller().Call("Download", {"http://127.0.0.1:1/"}) == refused);
}

bool IsSocketWindowClassRegistered() {
  WNDCLASSA windowClass;
  return GetClassInfoA(nullptr, "__nvt_socket_wnd__", &windowClass);
}

/// How many calls of WSAStartup are waiting for their WSACleanup.
int CountWinsockStarts() {
  int count = 0;
  while (WSACleanup() == 0) ++count;
  WSADATA data;
  for (int i = 0; i < count; ++i) WSAStartup(MAKEWORD(2, 2), &data);
  return count;
}

TEST_CASE_FIXTURE(HeldLibraries, "the module takes its window class and its start of Windows Sockets with it") {
  RunCommand();
  const int starts = CountWinsockStarts();
  const HMODULE module = LoadLibraryA(FakeInstaller::FullPathOfDll().c_str());
  CHECK(IsSocketWindowClassRegistered());
  CHECK(CountWinsockStarts() == starts + 1);

  FreeLibrary(module);
  CHECK(GetModuleHandleA("Tamble2.dll") == nullptr);
  CHECK_FALSE(IsSocketWindowClassRegistered());
  CHECK(CountWinsockStarts() == starts);
}

TEST_CASE_FIXTURE(HeldLibraries, "2,000 rounds of load, command and free leak no handle, thread-local slot or memory") {
  RunCommand();
  const int handles = CountOpenHandles();
  const int slots = CountFreeTlsSlots();
  const int64_t bytes = CountHeapBytes();
  for (int round = 0; round < 2000; ++round) {
    if (round % 10 == 0) {
      RunCommand();
    } else {
      CHECK(FakeInstaller().Call("Clean", {"a b"}) == FakeInstaller::Texts{"A-B"});
    }
  }
  const int64_t bytesAfter = CountHeapBytes();

  CHECK(bytes > 0);
  CHECK(bytesAfter == bytes);
  CHECK(CountOpenHandles() == handles);
  CHECK(CountFreeTlsSlots() == slots);
  CHECK_FALSE(IsSocketWindowClassRegistered());
}

}  // namespace
}  // namespace tamble
