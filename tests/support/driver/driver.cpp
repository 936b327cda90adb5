#include "support/driver/driver.h"

#include "support/resource_counts.h"

namespace tamble::driver {
namespace {

Fields ToFields(TextPieces pieces) {
  Fields fields;
  for (const TextPiece& piece : pieces) fields.emplace_back(piece.Text());
  return fields;
}

void Append(Fields& to, const Fields& more) { to.insert(to.end(), more.begin(), more.end()); }

Fields Rest(const Fields& fields) { return {fields.begin() + 1, fields.end()}; }

}  // namespace

const Commands Subject::kCommonCommands = {
    {"config",
     [](Subject& subject, Call& call) {
       std::string_view result;
       const Status status = subject.component.RunConfig(call.Text(0), result);
       call.values.emplace_back(result);
       return status;
     }},
    {"events",
     [](Subject& subject, Call& call) {
       for (const LoggedEvent& event : subject.events) {
         TRY(call.Reply({std::string_view(event.name), event.values.size()}));
         Append(call.values, event.values);
       }
       return kOk;
     }},
    {"forget_events",
     [](Subject& subject, Call&) {
       subject.events.clear();
       return kOk;
     }},
    // on(event, command, argument...)
    {"on",
     [](Subject& subject, Call& call) {
       if (call.arguments.size() < 2) return kBadRequest;
       subject.reactions.emplace(call.Text(0), Rest(call.arguments));
       return kOk;
     }},
    // off(event)
    {"off",
     [](Subject& subject, Call& call) {
       subject.reactions.erase(std::string(call.Text(0)));
       return kOk;
     }},
    // Makes a consumer slow.
    {"sleep",
     [](Subject&, Call& call) {
       Sleep(call.Number(0));
       return kOk;
     }},
    {"count_handles", [](Subject&, Call& call) { return call.Reply({CountOpenHandles()}); }},
    {"cpu_milliseconds", [](Subject&, Call& call) { return call.Reply({CountCpuMilliseconds()}); }},
};

std::map<std::string, KindEntry, std::less<>>& Kinds() {
  static std::map<std::string, KindEntry, std::less<>> kinds;
  return kinds;
}

Status Call::Reply(TextPieces pieces) {
  Append(values, ToFields(pieces));
  return kOk;
}

Status Subject::Run(std::string_view command, Call& call) {
  for (const Commands* table : {commands, &kCommonCommands}) {
    if (const auto found = table->find(command); found != table->end()) return found->second(*this, call);
  }
  return component.SetError(kBadRequest, {"no such command: ", command});
}

void Subject::Event(std::string_view name, TextPieces values) {
  events.push_back({std::string(name), ToFields(values)});

  std::vector<Fields> due;  // A copy, because a reaction may be `off`.
  for (auto [reaction, end] = reactions.equal_range(name); reaction != end; ++reaction) due.push_back(reaction->second);
  for (const Fields& reaction : due) {
    Call call{.arguments = Rest(reaction)};
    Fields outcome = ToFields({std::string_view(reaction[0]), Run(reaction[0], call)});
    Append(outcome, call.values);
    events.push_back({"reaction", outcome});
  }
}

size_t Subject::CountEvents(std::string_view name) const {
  return std::count_if(events.begin(), events.end(), [&](const LoggedEvent& event) { return event.name == name; });
}

}  // namespace tamble::driver
