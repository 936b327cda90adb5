// Answers requests on the standard streams until the input ends. A message is a count of fields, then each field behind
// its length, both as 32-bit little-endian numbers.
//
//     new KIND | delete HANDLE | run HANDLE COMMAND ARGUMENT...    gives    STATUS ERROR-TEXT VALUE...

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "crypto/platform/cng_api.h"
#include "net/http/wininet_api.h"
#include "net/proxy/winhttp_proxy_api.h"
#include "net/socket_library.h"
#include "support/driver/driver.h"

namespace tamble::driver {
namespace {

bool ReadNumber(uint32_t& number) { return std::fread(&number, sizeof(number), 1, stdin) == 1; }

void WriteNumber(uint32_t number) { std::fwrite(&number, sizeof(number), 1, stdout); }

bool ReadMessage(Fields& fields) {
  uint32_t count = 0;
  if (!ReadNumber(count)) return false;
  fields.resize(count);
  for (std::string& field : fields) {
    if (!ReadNumber(count)) return false;
    field.resize(count);
    if (std::fread(field.data(), 1, count, stdin) != count) return false;
  }
  return true;
}

void WriteReply(Status status, std::string_view error, Fields values = {}) {
  values.insert(values.begin(), {std::to_string(status.Code()), std::string(error)});
  WriteNumber(values.size());
  for (const std::string& value : values) {
    WriteNumber(value.size());
    std::fwrite(value.data(), 1, value.size(), stdout);
  }
  std::fflush(stdout);
}

class Session {
 public:
  void Answer(const Fields& request) {
    if (request.size() == 2 && request[0] == "new" && Kinds().contains(request[1])) return New(Kinds()[request[1]]);
    if (request.size() == 2 && request[0] == "delete" && subjects.erase(request[1]) == 1) return WriteReply(kOk, "");
    if (request.size() < 3 || request[0] != "run" || !subjects.contains(request[1])) {
      return WriteReply(kBadRequest, "no such request, kind or object");
    }
    Subject& subject = *subjects[request[1]];
    Call call{.arguments = {request.begin() + 3, request.end()}};
    const Status status = subject.Run(request[2], call);
    WriteReply(status, subject.component.ErrorText(), std::move(call.values));
  }

 private:
  void New(const KindEntry& kind) {
    const std::string handle = std::to_string(++created);
    subjects[handle] = kind.create();
    subjects[handle]->commands = &kind.commands;
    WriteReply(kOk, "", {handle});
  }

  std::map<std::string, std::unique_ptr<Subject>> subjects;
  int created = 0;
};

void Serve() {
  Session session;
  for (Fields request; ReadMessage(request);) session.Answer(request);
}

}  // namespace
}  // namespace tamble::driver

int main() {
  using namespace tamble;
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  SetUnhandledExceptionFilter([](EXCEPTION_POINTERS* crash) WINAPI -> LONG {
    std::fprintf(stderr, "the driver crashed at %p\n", crash->ExceptionRecord->ExceptionAddress);
    return EXCEPTION_EXECUTE_HANDLER;  // Ends the process, where a debugger would keep the test waiting.
  });

  WinInetApi::Load();
  WinHttpProxyApi::Load();
  SocketLibrary::Init(GetModuleHandleA(nullptr));
  CngApi::LoadAll();
  driver::InstallTestNames();
  driver::Serve();
  SocketLibrary::Cleanup();
  CngApi::UnloadAll();
}
