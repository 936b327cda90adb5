"""What an installer and the Windows loader see of Tamble2.dll."""

import re
import zipfile

import pefile
import pytest
from harness.programs import ROOT, built, run, tool

SYSTEM_LIBRARIES = {
    f"{name}.dll"
    for name in "advapi32 crypt32 kernel32 msvcrt ole32 shell32 user32 ws2_32".split()
}


@pytest.fixture(scope="module")
def dll():
    return pefile.PE(built("windows/Tamble2.dll"))


def test_exports_are_the_documented_commands_undecorated(dll):
    headings = re.findall(r"^### (.*)", (ROOT / "docs/commands.md").read_text(), re.MULTILINE)
    documented = [name for heading in headings for name in heading.split(", ")]
    assert sorted(symbol.name.decode() for symbol in dll.DIRECTORY_ENTRY_EXPORT.symbols) == sorted(documented)
    assert dll.DIRECTORY_ENTRY_EXPORT.name == b"Tamble2.dll"


def test_the_table_of_commands_names_each_export_once(dll):
    text = (ROOT / "docs/commands.md").read_text()
    table = re.search(r"^## Every command\n.*?\n(\|.*?)\n\n", text, re.MULTILINE | re.DOTALL)[1]
    rows = table.splitlines()[2:]
    named = [name for row in rows for name in re.findall(r"`(\w+)`", row.split(" | ")[0])]
    assert sorted(named) == sorted(symbol.name.decode() for symbol in dll.DIRECTORY_ENTRY_EXPORT.symbols)


def test_imports_only_system_libraries(dll):
    assert {entry.dll.decode().lower() for entry in dll.DIRECTORY_ENTRY_IMPORT} <= SYSTEM_LIBRARIES


def test_is_32_bit_with_aslr_and_dep(dll):
    assert dll.FILE_HEADER.Machine == pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_I386"]
    assert dll.OPTIONAL_HEADER.IMAGE_DLLCHARACTERISTICS_NX_COMPAT
    assert dll.OPTIONAL_HEADER.IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE
    assert dll.has_relocs()


def test_is_small():
    assert built("windows/Tamble2.dll").stat().st_size <= 1_210_000


def test_the_sentinel_catches_a_wrong_pop_count(installer):
    with pytest.raises(AssertionError, match="took the entry beneath"):
        installer.run([("Clean", [])])
    assert installer.run([("Clean", ["a", "left over"])]) == [[b"A", b"left over"]]


def test_the_demo_runs():
    demo = run("/usr/bin/python3", ROOT / "examples/run_demo.py", env={"PYTHONPATH": str(ROOT / "tests/system")}, text=True)
    welcome, refused = demo.stdout.split("from an impostor: ")
    assert "MY-PRODUCT" in welcome and "over HTTPS: OK\n  latest version: 2.1.0" in welcome
    assert not re.search("error|failed", welcome, re.IGNORECASE)
    assert refused.startswith("error")


def test_carries_its_version(dll):
    version = re.search(r"project\(Tamble VERSION (\S+)", (ROOT / "CMakeLists.txt").read_text())[1]
    texts = dll.FileInfo[0][0].StringTable[0].entries
    assert (texts[b"FileVersion"], texts[b"OriginalFilename"]) == (version.encode(), b"Tamble2.dll")
    assert dll.VS_FIXEDFILEINFO[0].FileVersionMS >> 16 == int(version.split(".")[0])


def test_the_example_runs_from_the_unpacked_package(wine, tmp_path):
    run(tool("cpack"), "--config", built("windows/CPackConfig.cmake"), "-B", tmp_path)
    (package,) = tmp_path.glob("*.zip")
    unpacked = tmp_path / "unpacked"
    zipfile.ZipFile(package).extractall(unpacked)
    assert (unpacked / "Docs/Tamble2/commands.md").exists()
    start = (unpacked / "Docs/Tamble2/quick-start.md").read_text()
    (tmp_path / "start.nsi").write_text(re.search(r"```nsis\n(.*?)```", start, re.DOTALL)[1])
    run(tool("makensis"), "-V2", f"-X!addplugindir /x86-ansi {unpacked / 'Plugins/x86-ansi'}", tmp_path / "start.nsi")

    run(tool("makensis"), "-V2", unpacked / "Examples/Tamble2/demo.nsi")
    assert "MY-PRODUCT" in wine.run(unpacked / "Examples/Tamble2/demo.exe", text=True).stdout


UNICODE_INSTALLER = r"""
Unicode true
!addplugindir /x86-unicode "{plugins}"
OutFile "unicode.exe"
SilentInstall silent
RequestExecutionLevel user

!macro Try command
  Push "below"
  ClearErrors
  Tamble2::${{command}}
  IfErrors 0 +2
    FileWrite $R9 "errors$\n"
  Call SaveStack
!macroend

Function SaveStack
  next:
    ClearErrors
    Pop $R8
    IfErrors done
    FileWrite $R9 "$R8$\n"
    Goto next
  done:
    FileWrite $R9 "-$\n"
FunctionEnd

Section
  FileOpen $R9 "$EXEDIR\stack.txt" w
  !insertmacro Try 'Replace "a-b" "-" "+"'
{fills}
  FileClose $R9
SectionEnd
"""

# What a script may keep in the variables, beyond Latin-1, which the detection must not read as an ANSI installer's.
FILLS = ["Ωmega", "日本語のテキスト", "山" * 1023, "\u3a41:" * 400]


def test_a_unicode_installer_is_refused_clearly(wine, tmp_path):
    plugins = tmp_path / "plugins"
    plugins.mkdir()
    (plugins / "Tamble2.dll").write_bytes(built("windows/Tamble2.dll").read_bytes())
    variables = [*(f"${n}" for n in range(10)), *(f"$R{n}" for n in range(8))]
    fills = []
    for fill in FILLS:
        fills += [f'  StrCpy $R0 "{fill}"', "  !insertmacro Try 'Replace \"a-b\" \"-\" \"+\"'"]
        fills += [f'  StrCpy {variable} "{fill}"' for variable in variables]
        fills += ["  !insertmacro Try 'Replace \"a-b\" \"-\" \"+\"'", "  !insertmacro Try 'Clean \"my product\"'"]
    script = UNICODE_INSTALLER.format(plugins=plugins, fills="\n".join(fills))
    (tmp_path / "unicode.nsi").write_text(script, encoding="utf-8-sig")
    run(tool("makensis"), "-V2", tmp_path / "unicode.nsi")
    wine.run(tmp_path / "unicode.exe")
    refusal = "Tamble2.dll works only in an ANSI installer: put Unicode false at the top of the script."
    # Nothing was popped: the arguments lie beneath the refusal.
    replace = ["errors", refusal, "a-b", "-", "+", "below", "-"]
    clean = ["errors", refusal, "my product", "below", "-"]
    stacks = (tmp_path / "stack.txt").read_text().split("\n")
    assert stacks == [*replace, *(replace + replace + clean) * len(FILLS), ""]


def test_an_ansi_installer_is_served_whatever_its_variables_hold(installer):
    # The installer's own location tells the two apart, not what a script may put in $R0 or even $CMDLINE.
    installer.check([
        'StrCpy $CMDLINE "a"',
        'StrCpy $R0 ""',
        ("Clean", ["my product"], ["MY-PRODUCT"]),
    ])
