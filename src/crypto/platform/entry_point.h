#pragma once

#include <type_traits>

#include "framework/platform/windows.h"

namespace tamble {

template <class Pointer, LONG kResultWhenMissing = 0>
class EntryPoint;

/// A Windows function that is looked up at run time. It is called like the function itself, and gives
/// `kResultWhenMissing` (by default FALSE or null) while it is not bound. A test may assign a fake, or null.
template <class Result, class... Parameters, LONG kResultWhenMissing>
class EntryPoint<Result(WINAPI*)(Parameters...), kResultWhenMissing> {
 public:
  using Pointer = Result(WINAPI*)(Parameters...);

  constexpr EntryPoint(Pointer function = nullptr) : function(function) {}

  /// A null `library` unbinds.
  void Bind(HMODULE library, const char* name) {
    function = library ? reinterpret_cast<Pointer>(reinterpret_cast<void*>(GetProcAddress(library, name))) : nullptr;
  }

  explicit operator bool() const { return function != nullptr; }

  Result operator()(Parameters... arguments) const {
    if (function != nullptr) return function(arguments...);
    if constexpr (std::is_integral_v<Result>) {
      return kResultWhenMissing;
    } else {
      return Result();
    }
  }

 private:
  Pointer function;
};

/// A system library that stays loaded from the module's attach to its detach. It has no destructor, to be a static.
class BoundLibrary {
 public:
  /// `bind` is told the module after loading it, and null before freeing it.
  constexpr BoundLibrary(const char* name, void (*bind)(HMODULE)) : name(name), bind(bind) {}

  /// A missing library is no error: its entry points stay unbound.
  void Load() {
    if (module != nullptr) return;
    module = LoadLibraryA(name);
    bind(module);
  }

  void Unload() {
    bind(nullptr);
    if (module != nullptr) FreeLibrary(module);
    module = nullptr;
  }

 private:
  const char* name;
  void (*bind)(HMODULE);
  HMODULE module = nullptr;
};

}  // namespace tamble

/// For a list of functions, inside a `bind` function whose parameter is `library`.
#define TAMBLE_BIND_ENTRY_POINT(name) name.Bind(library, #name);
