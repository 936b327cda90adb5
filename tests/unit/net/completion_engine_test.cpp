#include "net/completion_engine.h"

#include "net/socket.h"
#include "support/started_socket_library.h"
#include "support/test.h"

namespace tamble {
namespace {

/// An engine with one end of a TCP connection. The tests do what a worker would.
struct Engine : StartedSocketLibrary, Component {
  Engine() {
    Socket listener;
    SocketAddress address(in_addr{.S_un = {.S_addr = htonl(INADDR_LOOPBACK)}});
    REQUIRE_OK(listener.Open(AddressFamily::kIPv4, SOCK_STREAM));
    REQUIRE_OK(listener.Bind(address));
    REQUIRE_OK(listener.GetLocalAddress(address));
    REQUIRE(listen(listener.Handle(), 1) == 0);
    REQUIRE_OK(peer.Open(AddressFamily::kIPv4, SOCK_STREAM));
    REQUIRE_OK(peer.Connect(address));
    socket = accept(listener.Handle(), nullptr, nullptr);
    record = engine.AddRecord({socket, this, 1125});
  }
  ~Engine() override { closesocket(socket); }

  intptr_t OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
    CHECK(message == 1125);
    events.emplace_back(wParam, lParam);
    return 0;
  }

  DWORD Await(CompletionEngine::Block& block) const {
    DWORD size = 0;
    DWORD flags = 0;
    REQUIRE(WSAGetOverlappedResult(socket, &block.overlapped, &size, TRUE, &flags));
    return size;
  }

  void Arrive(std::string_view text) const {
    std::copy(text.begin(), text.end(), record->receiving.area);
    record->receiving.count = text.size();
  }

  /// The bytes, or the code of the failure.
  std::string Read(size_t most) {
    std::vector<uint8_t> room(most);
    size_t count = 0;
    const Status status = engine.Receive(socket, room, count);
    return status.Ok() ? std::string(AsText(room).substr(0, count)) : std::to_string(status.Code());
  }

  using Events = std::vector<std::pair<uintptr_t, intptr_t>>;
  Events events;
  CompletionEngine engine;
  Socket peer;
  SOCKET socket;
  CompletionEngine::Record* record;
};

TEST_CASE_FIXTURE(Engine, "completion engine: one send of one block at a time") {
  const std::vector<uint8_t> bytes(CompletionEngine::kBlockSize + 1, 'x');
  size_t count = 1;
  CHECK_OK(engine.Send(peer.Handle(), bytes, count));  // It has no record.
  CHECK(count == 0);

  CHECK_OK(engine.Send(socket, bytes, count));
  CHECK(count == CompletionEngine::kBlockSize);
  CHECK(engine.Send(socket, bytes, count) == kWouldBlock);
  CHECK(engine.GetError(socket) == kWouldBlock);

  std::vector<char> arrived(CompletionEngine::kBlockSize);
  for (size_t got = 0; got < arrived.size();)
    got += recv(peer.Handle(), &arrived[got], static_cast<int>(arrived.size() - got), 0);
  CHECK(arrived.back() == 'x');
  record->sending.done = Await(record->sending);
  CHECK_OK(engine.Send(socket, AsBytes("more"), count));
  CHECK(Await(record->sending) == 4);
}

TEST_CASE_FIXTURE(Engine, "completion engine: a used-up block is filled again, until the stream ends") {
  Arrive("hello");
  CHECK(Read(3) == "hel");
  CHECK(Read(9) == "lo");
  CHECK(Read(9) == "10035");

  size_t count = 0;
  REQUIRE_OK(peer.Send(AsBytes("again"), count));
  record->receiving.count = Await(record->receiving);
  engine.MarkClosed(*record);
  CHECK(Read(2) == "ag");
  engine.Drain(socket);
  CHECK(Read(9).empty());
}

TEST_CASE_FIXTURE(Engine, "completion engine: a failed receive loses no bytes, and events keep their order") {
  closesocket(socket);
  Arrive("last");
  engine.QueueEvent(*record, FD_ACCEPT, Status(77));
  CHECK(Read(9) == "last");
  CHECK(Read(9) == "10038");

  engine.Wait(0);
  CHECK(events == Events{{socket, FD_ACCEPT}, {77, FD_CONNECT}, {socket, FD_CLOSE}});
  CHECK(engine.GetError(socket) == kNotASocket);
  engine.Wait(0);
  CHECK(events.size() == 3);
  CHECK_OK(engine.GetError(socket));  // The record is gone.
}

}  // namespace
}  // namespace tamble
