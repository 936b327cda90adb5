#pragma once

#include "framework/platform/windows.h"
#include "plugin/installer_stack.h"

/// Begins the definition of a command, inside namespace tamble. Tamble2.def exports it by this name.
///
///     TAMBLE_COMMAND(Echo) { PushString(PopArgument()); }
#define TAMBLE_COMMAND(name)                                                                                 \
  static void Run##name();                                                                                   \
  namespace exported {                                                                                       \
  extern "C" void __cdecl name(HWND, int stringSize, char* variables, StackEntry** stackTop, void* extras) { \
    if (ConnectInstaller(stringSize, variables, stackTop, extras)) Run##name();                              \
  }                                                                                                          \
  }                                                                                                          \
  static void Run##name()
