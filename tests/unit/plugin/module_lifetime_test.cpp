// An installer loads and frees the module around every command, so whatever one round leaves behind adds up.

#include "support/fake_installer.h"
#include "support/resource_counts.h"

namespace tamble {
namespace {

using namespace std::literals;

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

/// Answers each connection on a loopback port with one gzip body, from a thread of its own. Between connections
/// it waits on an event, which holds nothing that the counts would see.
class LoopbackServer {
 public:
  static constexpr std::string_view kAnswer =
      "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 25\r\n\r\n"
      "\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\xcbH\xcd\xc9\xc9\x07\x00\x86\xa6\x10"
      "6\x05\x00\x00\x00"sv;

  LoopbackServer() {
    WSADATA data;
    REQUIRE(WSAStartup(MAKEWORD(2, 2), &data) == 0);
    listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    REQUIRE(bind(listener, reinterpret_cast<sockaddr*>(&address), length) == 0);
    REQUIRE(listen(listener, 4) == 0);
    REQUIRE(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0);
    url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";
    REQUIRE(WSAEventSelect(listener, arrival, FD_ACCEPT) == 0);
    thread = CreateThread(nullptr, 0, Serve, this, 0, nullptr);
  }

  ~LoopbackServer() {
    SetEvent(stop);
    WaitForSingleObject(thread, INFINITE);
    for (const HANDLE handle : {thread, arrival, stop, idle}) CloseHandle(handle);
    closesocket(listener);
    WSACleanup();
  }

  /// Until the last connection is closed.
  void WaitUntilIdle() const { WaitForSingleObject(idle, INFINITE); }

  std::string url;

 private:
  static DWORD WINAPI Serve(void* context) {
    auto& self = *static_cast<LoopbackServer*>(context);
    const HANDLE events[] = {self.stop, self.arrival};
    while (WaitForMultipleObjects(2, events, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
      WSANETWORKEVENTS happened;
      WSAEnumNetworkEvents(self.listener, self.arrival, &happened);
      const SOCKET connection = accept(self.listener, nullptr, nullptr);
      if (connection == INVALID_SOCKET) continue;
      ResetEvent(self.idle);
      u_long blocking = 0;
      WSAEventSelect(connection, nullptr, 0);
      ioctlsocket(connection, FIONBIO, &blocking);
      std::string request;
      char piece[512];
      for (int got; request.find("\r\n\r\n") == std::string::npos && (got = recv(connection, piece, 512, 0)) > 0;)
        request.append(piece, got);
      send(connection, kAnswer.data(), static_cast<int>(kAnswer.size()), 0);
      shutdown(connection, SD_SEND);
      while (recv(connection, piece, 512, 0) > 0) {
      }
      closesocket(connection);
      SetEvent(self.idle);
    }
    return 0;
  }

  SOCKET listener = INVALID_SOCKET;
  HANDLE arrival = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HANDLE stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE idle = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  HANDLE thread = nullptr;
};

/// A download that reads, decodes and hands over a body.
void RunDownload(const LoopbackServer& server) {
  CHECK(FakeInstaller().Call("Download", {server.url}) == FakeInstaller::Texts{"OK", "hello"});
  server.WaitUntilIdle();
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
  const LoopbackServer server;
  RunCommand();
  RunDownload(server);
  const int handles = CountOpenHandles();
  const int slots = CountFreeTlsSlots();
  const int64_t bytes = CountHeapBytes();
  for (int round = 0; round < 2000; ++round) {
    if (round % 20 == 0) {
      RunDownload(server);
    } else if (round % 10 == 0) {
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
