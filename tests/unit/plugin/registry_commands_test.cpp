// Registry contents and texts that neither reg.exe nor a real installer can produce.

#include "support/fake_installer.h"

namespace tamble {
namespace {

using Texts = FakeInstaller::Texts;
using namespace std::string_literals;

constexpr const char* kEnvironment = "Software\\TambleUnitTests";
constexpr const char* kPath = "Software\\TambleUnitTests\\Library";

/// A key under HKEY_CURRENT_USER for the length of a test, and its value "Search Path".
struct ScratchKey {
  ScratchKey() { REQUIRE(RegCreateKeyA(HKEY_CURRENT_USER, kPath, &key) == ERROR_SUCCESS); }
  ~ScratchKey() {
    RegCloseKey(key);
    RegDeleteTreeA(HKEY_CURRENT_USER, kEnvironment);
  }

  /// Stores exactly these units: what follows them is no NUL, which Windows would otherwise add.
  void Store(std::wstring units) const {
    const DWORD size = units.size() * sizeof(wchar_t);
    units += L'#';
    RegSetValueExW(key, L"Search Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(units.data()), size);
    REQUIRE(Stored() + L'#' == units);
  }

  std::wstring Stored() const {
    wchar_t units[64];
    DWORD size = sizeof units;
    const LSTATUS status =
        RegQueryValueExW(key, L"Search Path", nullptr, nullptr, reinterpret_cast<BYTE*>(units), &size);
    return status == ERROR_SUCCESS ? std::wstring(units, size / sizeof(wchar_t)) : L"absent";
  }

  HKEY key = nullptr;
};

Texts Append(const char* item) {
  return FakeInstaller().Call("AppendRegStr", {"HKCU", kPath, "Search Path", item, ";"});
}

TEST_CASE_FIXTURE(ScratchKey, "a list keeps its characters however many NULs it was stored with") {
  const std::pair<std::wstring, std::wstring> cases[] = {
      {L"a;b", L"a;b;c\0"s}, {L"a;b\0\0"s, L"a;b;c\0"s}, {L"", L"c\0"s}};
  for (const auto& [before, after] : cases) {
    Store(before);
    CHECK(Append("c") == Texts{"OK"});
    CHECK(Stored() == after);
  }
}

TEST_CASE_FIXTURE(ScratchKey, "a list that cannot be read is not overwritten") {
  const std::wstring malformed = {L'a', 0xD800, L'b'};
  Store(malformed);
  CHECK(Append("c") == Texts{"error - couldn't read value"});
  CHECK(FakeInstaller().Call("AddDelphiPath", {kEnvironment, "c"}).empty());
  CHECK(FakeInstaller().Call("DeleteDelphiPath", {kEnvironment, "c"}).empty());
  CHECK(Stored() == malformed);
}

TEST_CASE_FIXTURE(ScratchKey, "a list that ends in half a character is not overwritten") {
  // An odd size leaves a byte over, part of a character that the conversion would drop.
  const std::string stored = "a\0;\0b"s;
  RegSetValueExW(key, L"Search Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(stored.data()), stored.size());
  CHECK(Append("c") == Texts{"error - couldn't read value"});
  char bytes[64];
  DWORD size = sizeof bytes;
  REQUIRE(RegQueryValueExW(key, L"Search Path", nullptr, nullptr, reinterpret_cast<BYTE*>(bytes), &size) == 0);
  CHECK(std::string(bytes, size) == stored);
}

TEST_CASE_FIXTURE(ScratchKey, "RegImport leaves out a last line that may have been cut") {
  // The installer cuts a text to its string size, and the command to its own buffer of 4096 bytes. Neither cut can be
  // told from a text that ends there, so a text of that length is taken as possibly cut, even after a line break.
  const struct {
    int stringSize;
    std::string lastLines;
    size_t length;
    Texts result;
    std::wstring stored;
  } kCases[] = {
      {8192, "Search Path=new", 4094, {"OK"}, L"new\0"s},
      {8192, "Search Path=new\r\n", 4094, {"OK"}, L"new\0"s},
      {8192, "Search Path=new\nSearch Path=cut off\n", 4100, {"error"}, L"new\0"s},
      // Cut just after a line break: the lines that came are written, but those after the cut are missing.
      {8192, "Search Path=new\r\nSearch Path=lost\n", 4095 + 17, {"error"}, L"new\0"s},
      {1024, "Search Path=new", 1022, {"OK"}, L"new\0"s},
      {1024, "Search Path=cut off", 1023, {"error"}, L"old"},
      {1024, "Search Path=new\n", 1022, {"OK"}, L"new\0"s},
      {1024, "Search Path=new\nSearch Path=lost\n", 1023 + 17, {"error"}, L"new\0"s},
      {4096, "Search Path=cut off", 4095, {"error"}, L"old"},
  };
  for (const auto& c : kCases) {
    CAPTURE(c.stringSize);
    CAPTURE(c.length);
    Store(L"old");
    std::string text = "REGEDIT4\n[HKEY_CURRENT_USER\\"s + kPath + "]";
    text.resize(c.length - c.lastLines.size(), '\n');
    const std::string pushed = (text + c.lastLines).substr(0, c.stringSize - 1);  // As the installer pushes it.
    CHECK(FakeInstaller{c.stringSize}.Call("RegImport", {pushed}) == c.result);
    CHECK(Stored() == c.stored);
  }
}

TEST_CASE_FIXTURE(ScratchKey, "a value name that may have been cut names no value") {
  // With a larger string size than the usual one, a name arrives cut to the 1023 bytes of the command's buffer, and
  // the start of a long name can be the whole name of another value.
  const std::string existing(1023, 'v');
  const auto stored = [&] {
    char text[16] = {};
    DWORD size = sizeof text - 1;
    RegQueryValueExA(key, existing.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
    return std::string(text);
  };
  REQUIRE(RegSetValueExA(key, existing.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>("old"), 4) == ERROR_SUCCESS);
  const std::string longer = existing + "more";
  const FakeInstaller installer{8192};
  CHECK(installer.Call("WriteKeyHKCU64Bit", {kPath, longer, "new"}) == Texts{"error - can't set key value"});
  CHECK(installer.Call("AppendRegStr", {"HKCU", kPath, longer, "new", ";"}) == Texts{"error - couldn't read value"});
  CHECK(installer.Call("RemoveRegStr", {"HKCU", kPath, longer, "old", ";"}) == Texts{"error - couldn't read value"});
  CHECK(stored() == "old");
  // A whole name of the same length may still have been cut by the installer, and is refused too.
  CHECK(FakeInstaller().Call("WriteKeyHKCU64Bit", {kPath, existing, "new"}) == Texts{"error - can't set key value"});
  CHECK(stored() == "old");
}

}  // namespace
}  // namespace tamble
