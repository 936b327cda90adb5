#pragma once

#include "framework/component.h"
#include "framework/object_array.h"
#include "net/winsock.h"

namespace tamble {

/// The source of events under `UseIOCP`: blocks for overlapped transfers, and a queue of events for the owner's
/// thread. It has no completion port and no workers, and no component adds a record, so it serves no socket.
class CompletionEngine {
 public:
  static constexpr size_t kBlockSize = size_t{128} * 1024;

  /// The bytes of one transfer, of which `done` have been taken by the reader or sent by the system.
  struct Block {
    ByteView Waiting() const { return ByteView(area).subspan(done, count - done); }
    /// Starts over for a transfer of `size` bytes.
    void Prepare(size_t size);

    OVERLAPPED overlapped;
    WSABUF buffer;
    size_t count;
    size_t done;
    uint8_t area[kBlockSize];
  };

  /// Who is told of a socket's events, as by WSAAsyncSelect.
  struct Target {
    SOCKET socket;
    Component* component;
    uint32_t message;
  };

  struct Record {
    Target target;
    Block receiving;
    Block sending;
    bool closed;
    Status lastError;
  };

  CompletionEngine() { InitializeCriticalSection(&lock); }
  CompletionEngine(const CompletionEngine&) = delete;
  CompletionEngine& operator=(const CompletionEngine&) = delete;
  ~CompletionEngine();

  /// As those of Socket. A socket without a record moves no bytes.
  Status Send(SOCKET socket, ByteView bytes, size_t& count);
  Status Receive(SOCKET socket, MutableByteView room, size_t& count);
  Status GetError(SOCKET socket);
  /// Throws away what has been received.
  void Drain(SOCKET socket);
  /// Reports the queued events in their order. Without any it sleeps, and then frees the closed records.
  void Wait(int32_t milliseconds);

  // For whoever completes the transfers.

  /// Null when memory runs out. The record must have no transfer under way when it is freed.
  Record* AddRecord(const Target& target);
  void MarkClosed(Record& record);
  void QueueEvent(const Record& record, uint32_t code, Status error);

 private:
  struct Event {
    Target target;
    uint32_t code;
    Status error;
  };

  void Shutdown();
  Record* Find(SOCKET socket);
  void FreeClosedRecords();
  static Status PostSend(Record& record, ByteView bytes);
  static Status PostReceive(Record& record);

  /// Guards everything below. It is never held while waiting or reporting.
  CRITICAL_SECTION lock;
  ObjectArray<Record> records;
  Vector<Event> queue;
};

}  // namespace tamble
