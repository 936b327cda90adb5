#pragma once

#include <string>
#include <utility>
#include <vector>

#include "framework/platform/windows.h"
#include "plugin/installer_stack.h"
#include "support/test.h"

namespace tamble {

/// Calls the commands of the built Tamble2.dll as an installer does, loading and freeing it around each, but with any
/// string size and entries of any length.
struct FakeInstaller {
  using Texts = std::vector<std::string>;

  int stringSize = 1024;
  char* variables = nullptr;  // The block of the installer's variables, each of `stringSize` characters.
  void* extras = nullptr;     // What an installer passes as its extra parameters.

  /// Returns all that is left on the stack. Arguments and results are in the order in which they are popped.
  Texts Call(const char* command, const Texts& arguments = {}) const {
    StackEntry* top = nullptr;
    for (auto text = arguments.rbegin(); text != arguments.rend(); ++text) {
      top = new (GlobalAlloc(GPTR, sizeof(StackEntry) + text->size() + 1)) StackEntry{top};
      text->copy(top->Text(), text->size());
    }
    CallWithStack(command, &top);
    Texts results;
    while (top != nullptr) {
      results.emplace_back(top->Text());
      GlobalFree(std::exchange(top, top->next));
    }
    return results;
  }

  void CallWithStack(const char* command, StackEntry** top) const {
    const HMODULE module = LoadLibraryA(FullPathOfDll().c_str());
    REQUIRE(module != nullptr);
    void* const address = reinterpret_cast<void*>(GetProcAddress(module, command));
    REQUIRE(address != nullptr);
    reinterpret_cast<void (*)(HWND, int, char*, StackEntry**, void*)>(address)(nullptr, stringSize, variables, top,
                                                                               extras);
    FreeLibrary(module);
  }

  /// The DLL lies one folder above the test programs.
  static std::string FullPathOfDll() {
    char program[MAX_PATH];
    std::string path(program, GetModuleFileNameA(nullptr, program, sizeof program));
    return path.substr(0, path.rfind('\\', path.rfind('\\') - 1)) + "\\Tamble2.dll";
  }
};

}  // namespace tamble
