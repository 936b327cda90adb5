#pragma once

#include "net/socket_base.h"
#include "support/driver/driver.h"

namespace tamble::driver {

/// The commands of any subject that is a SocketBase.
template <class T>
std::vector<Command<T>> SocketCommands() {
  return {
      {"set_timeout", [](T& socket, Call& call) { socket.SetTimeout(call.Number(0)); }},
      {"get_timeout", [](T& socket, Call& call) { return call.Reply({socket.GetTimeout()}); }},
      {"request_interrupt", [](T& socket, Call&) { socket.RequestInterrupt(); }},
      {"has_socket", [](T& socket, Call& call) { return call.Reply({int{socket.HasSocket()}}); }},
      // wait_for(event, count = 1): runs wait cycles, under the Timeout, until the log has that many such events.
      {"wait_for",
       [](T& socket, Call& call) {
         socket.StartDeadline();
         while (socket.CountEvents(call.Text(0)) < std::max<size_t>(call.Number(1), 1)) {
           if (!socket.DoEvents()) return kWaitFailed;
         }
         return kOk;
       }},
      // pump(milliseconds): runs wait cycles for that long, and tells how many.
      {"pump",
       [](T& socket, Call& call) {
         Deadline end;
         end.Start(GetTickCount(), call.Number(0));
         socket.StartDeadline();
         int cycles = 0;
         for (; !end.HasPassed(GetTickCount()); ++cycles) {
           if (!socket.DoEvents()) return kWaitFailed;
         }
         return call.Reply({cycles});
       }},
  };
}

}  // namespace tamble::driver
