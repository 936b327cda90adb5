#pragma once

// The test driver holds library objects for the system tests (tests/system/harness/driver.py is its other end).
// To add a kind of object, write one file and list it in CMakeLists.txt:
//
//     class HttpSubject : public HTTP, public Subject {
//      public:
//       HttpSubject() : Subject(static_cast<Component&>(*this)) { Reset().Ignore(); }
//       void RaiseError(Status code, std::string_view text) override { Event("error", {code, text}); }
//     };
//
//     const Kind<HttpSubject> kHttp("http", {
//         {"get", [](HttpSubject& http, Call& call) { return http.Get(call.Text(0)); }},
//         {"body", [](HttpSubject& http, Call& call) { return call.Reply({http.TransferredData}); }},
//     });
//
// Every kind has the commands of driver.cpp. A socket component can add those of socket_commands.h.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/component.h"

namespace tamble::driver {

using Fields = std::vector<std::string>;

/// The status of a request that names no known kind, object or command.
inline constexpr Status kBadRequest{-1000};

/// The arguments of a command, and the values that it gives back. A missing argument is empty, or 0.
struct Call {
  std::string_view Text(size_t index) const { return index < arguments.size() ? arguments[index] : std::string_view(); }
  ByteView Bytes(size_t index) const { return AsBytes(Text(index)); }
  int32_t Number(size_t index) const { return ParseInt(Text(index)); }
  bool Flag(size_t index) const { return Number(index) != 0; }

  /// Adds values to the reply, and succeeds.
  Status Reply(TextPieces pieces);

  Fields arguments;
  Fields values;
};

class Subject;
using Commands = std::map<std::string, std::function<Status(Subject&, Call&)>, std::less<>>;

/// An object under test. The error text of its component goes with every reply.
class Subject {
 public:
  virtual ~Subject() = default;

  Status Run(std::string_view command, Call& call);
  /// Logs an event, then runs the commands that the test has attached to its name with `on`. Each of those logs
  /// an event "reaction" with its name, its status and its values.
  void Event(std::string_view name, TextPieces values = {});
  size_t CountEvents(std::string_view name) const;

  Component& component;
  const Commands* commands = nullptr;

 protected:
  explicit Subject(Component& component) : component(component) {}

 private:
  static const Commands kCommonCommands;

  struct LoggedEvent {
    std::string name;
    Fields values;
  };

  std::vector<LoggedEvent> events;
  /// By the name of the event: a command and its arguments.
  std::multimap<std::string, Fields, std::less<>> reactions;
};

struct KindEntry {
  std::function<std::unique_ptr<Subject>()> create;
  Commands commands;
};

std::map<std::string, KindEntry, std::less<>>& Kinds();

/// A command gives a Status, or nothing when it cannot fail.
template <class T>
struct Command {
  template <class Function>
  Command(const char* name, Function function)
      : name(name), run([function](Subject& subject, Call& call) {
          if constexpr (std::is_void_v<std::invoke_result_t<Function, T&, Call&>>) {
            function(static_cast<T&>(subject), call);
            return kOk;
          } else {
            return function(static_cast<T&>(subject), call);
          }
        }) {}

  const char* name;
  Commands::mapped_type run;
};

/// Registers a kind with its commands. `shared` takes a table that several kinds have, such as SocketCommands().
/// Other files may add commands to the kind by registering it again.
template <class T>
struct Kind {
  Kind(const char* name, const std::vector<Command<T>>& own, const std::vector<Command<T>>& shared = {}) {
    KindEntry& kind = Kinds()[name];
    kind.create = [] { return std::make_unique<T>(); };
    for (const auto* table : {&own, &shared}) {
      for (const Command<T>& command : *table) kind.commands.emplace(command.name, command.run);
    }
  }
};

/// Makes "ipv4.test", "ipv6.test" and "dual.test" resolve to the loopback addresses of those families.
void InstallTestNames();

}  // namespace tamble::driver
