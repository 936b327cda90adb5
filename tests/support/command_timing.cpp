// command_timing DLL DLL: loads each in turn, calls its Clean and frees it, as an installer does. Prints the two median
// times in microseconds. bench/command_cost.py runs it.

#include "framework/platform/windows.h"

#include <objbase.h>

#include <cstdio>

#include "support/stopwatch.h"

namespace {

bool RunCommand(const char* path) {
  const HMODULE module = LoadLibraryA(path);
  void* const command = reinterpret_cast<void*>(GetProcAddress(module, "Clean"));
  if (command == nullptr) return false;
  reinterpret_cast<void (*)(HWND, int, char*, void*, void*)>(command)(nullptr, 1024, nullptr, nullptr, nullptr);
  return FreeLibrary(module);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  // An installer has these of its own.
  CoInitialize(nullptr);
  LoadLibraryA("shell32.dll");

  tamble::Stopwatch first, second;
  for (int round = 0; round < 51; ++round) {
    if (!first.Time([&] { return RunCommand(argv[1]); }) || !second.Time([&] { return RunCommand(argv[2]); })) return 1;
  }
  std::printf("%.0f %.0f\n", first.MedianMicroseconds(), second.MedianMicroseconds());
  return 0;
}
