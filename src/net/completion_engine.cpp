#include "net/completion_engine.h"

#include "framework/byte_reader.h"

namespace tamble {
namespace {

class Locked {
 public:
  explicit Locked(CRITICAL_SECTION& lock) : lock(lock) { EnterCriticalSection(&lock); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
  ~Locked() { LeaveCriticalSection(&lock); }

 private:
  CRITICAL_SECTION& lock;
};

/// Whether an overlapped transfer has begun.
Status Started(int result) {
  const Status status = SocketResult(result);
  return status == Status(WSA_IO_PENDING) ? kOk : status;
}

}  // namespace

void CompletionEngine::Block::Prepare(size_t size) {
  overlapped = {};
  buffer = {static_cast<ULONG>(size), reinterpret_cast<char*>(area)};
  count = done = 0;
}

CompletionEngine::~CompletionEngine() { Shutdown(); }

void CompletionEngine::Shutdown() {
  records.Clear();
  queue.Clear();
  DeleteCriticalSection(&lock);
}

CompletionEngine::Record* CompletionEngine::AddRecord(const Target& target) {
  const Locked locked(lock);
  Record* record = records.AppendNew();
  if (record != nullptr) record->target = target;
  return record;
}

// The system reuses handles, so an open record goes before a closed one.
CompletionEngine::Record* CompletionEngine::Find(SOCKET socket) {
  for (const bool closed : {false, true}) {
    for (Record& record : records) {
      if (record.target.socket == socket && record.closed == closed) return &record;
    }
  }
  return nullptr;
}

Status CompletionEngine::Send(SOCKET socket, ByteView bytes, size_t& count) {
  const Locked locked(lock);
  count = 0;
  Record* record = Find(socket);
  if (record == nullptr) return kOk;
  if (record->closed) return record->lastError;

  const Status status = record->sending.Waiting().empty() ? PostSend(*record, bytes) : kWouldBlock;
  if (status.Failed()) return record->lastError = status;
  count = record->sending.count;
  return kOk;
}

Status CompletionEngine::PostSend(Record& record, ByteView bytes) {
  Block& block = record.sending;
  const size_t size = std::min(bytes.size(), kBlockSize);
  block.Prepare(size);
  std::copy_n(bytes.begin(), size, block.area);
  TRY(Started(WSASend(record.target.socket, &block.buffer, 1, nullptr, 0, &block.overlapped, nullptr)));
  block.count = size;
  return kOk;
}

Status CompletionEngine::Receive(SOCKET socket, MutableByteView room, size_t& count) {
  const Locked locked(lock);
  count = 0;
  Record* record = Find(socket);
  if (record == nullptr) return kOk;
  Block& block = record->receiving;
  if (block.Waiting().empty()) {
    if (!record->closed) record->lastError = kWouldBlock;
    return record->lastError;
  }

  count = ByteReader(block.Waiting()).ReadUpTo(room);
  block.done += count;
  if (!block.Waiting().empty() || record->closed) return kOk;
  // The caller has its bytes, so a failure is for its next call to find.
  if (const Status status = PostReceive(*record); status.Failed()) {
    record->lastError = status;
    MarkClosed(*record);
  }
  return kOk;
}

Status CompletionEngine::PostReceive(Record& record) {
  Block& block = record.receiving;
  block.Prepare(kBlockSize);
  DWORD flags = 0;
  return Started(WSARecv(record.target.socket, &block.buffer, 1, nullptr, &flags, &block.overlapped, nullptr));
}

Status CompletionEngine::GetError(SOCKET socket) {
  const Locked locked(lock);
  const Record* record = Find(socket);
  return record != nullptr ? record->lastError : kOk;
}

void CompletionEngine::Drain(SOCKET socket) {
  uint8_t scratch[1024];
  size_t count = 0;
  while (Receive(socket, scratch, count).Ok() && count != 0) {
  }
}

void CompletionEngine::MarkClosed(Record& record) {
  const Locked locked(lock);
  record.closed = true;
  if (record.lastError == kWouldBlock) record.lastError = kOk;  // It would hide the end of the stream for good.
  QueueEvent(record, FD_CLOSE, kFailed);
}

void CompletionEngine::QueueEvent(const Record& record, uint32_t code, Status error) {
  const Locked locked(lock);
  queue.Append({record.target, code, error}).Ignore();
}

void CompletionEngine::Wait(int32_t milliseconds) {
  Vector<Event> due;
  {
    const Locked locked(lock);
    due = std::move(queue);
  }
  if (due.IsEmpty()) {
    Sleep(milliseconds);
    FreeClosedRecords();
  }
  for (const auto& [target, code, error] : due) {
    target.component->OnMessage(target.message, target.socket, static_cast<intptr_t>(code));
    // An accept carries the new socket in place of an error.
    if (code == FD_ACCEPT) target.component->OnMessage(target.message, error.Code(), FD_CONNECT);
  }
}

void CompletionEngine::FreeClosedRecords() {
  const Locked locked(lock);
  if (!queue.IsEmpty()) return;  // A socket that closed meanwhile is still to be read.
  for (size_t i = records.Count(); i-- > 0;) {
    if (records[i].closed) records.RemoveAt(i);
  }
}

}  // namespace tamble
