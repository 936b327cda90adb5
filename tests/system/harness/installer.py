"""Turns a table of plug-in calls into one run of a real NSIS installer.

    installer.check([
        ("Clean", ["my product"], ["MY-PRODUCT"]),
        ("JumpToURL", ["nowhere:"], ["error", Matches(r"error invoking url .*")]),
        'Delete "scratch.txt"',
    ])

A row is (command, arguments, results), both in the order in which they are popped, or else a line of NSIS script.
Texts are `str` in Windows-1252, or `bytes`. Each call runs on a stack that holds a sentinel beneath the arguments, and
the stack is then emptied: a command that pops or pushes one entry too many or too few cannot pass.
"""

import re

from .programs import TIMEOUT, built, run, tool

SENTINEL = b"<sentinel>"
STRING_SIZE = 1024  # That of Debian's makensis.
_END_OF_STACK = b"<end of stack>"

# Arguments come from a file, so that no byte needs NSIS's quoting.
_SCRIPT = """
Unicode false
!addplugindir /x86-ansi "{plugins}"
OutFile "installer.exe"
SilentInstall silent
RequestExecutionLevel user
SetCompress off

!macro PushArgument size
  StrCpy $0 ""
  System::Call 'kernel32::ReadFile(p R8, t .r0, i ${{size}}, *i, p 0)'
  Push $0
!macroend

Function SaveStack
  next:
    ClearErrors
    Pop $0
    IfErrors done
    FileWrite $R9 $0
    FileWriteByte $R9 0
    Goto next
  done:
    FileWrite $R9 "{end}"
FunctionEnd

Section
  ; Wine would load these anew for every command, which takes most of a second.
  System::Call 'kernel32::LoadLibrary(t "secur32.dll")'
  System::Call 'kernel32::LoadLibrary(t "wininet.dll")'
  System::Call 'kernel32::LoadLibrary(t "ncrypt.dll")'
  System::Call 'kernel32::LoadLibrary(t "crypt32.dll")'
  SetOutPath $EXEDIR
  FileOpen $R8 "arguments.bin" r
  FileOpen $R9 "stacks.bin" w
{body}
  SetErrorLevel 0
SectionEnd
"""


class Matches:
    """An expected result that is any text matching a regular expression."""

    def __init__(self, pattern):
        self.pattern = encode(pattern)

    def __eq__(self, text):
        return re.fullmatch(self.pattern, text, re.DOTALL) is not None

    def __repr__(self):
        return f"Matches({self.pattern!r})"


def encode(text):
    return text.encode("cp1252") if isinstance(text, str) else text


def _calls(table):
    return [row for row in table if not isinstance(row, str)]


class Installer:
    def __init__(self, wine, folder):
        self.wine = wine
        self.folder = folder
        self.output = b""  # What the last run wrote to its standard output.

    def run(self, table, *, timeout=TIMEOUT, env=None):
        """Returns each call's results as a list of `bytes`. Rows need no third column."""
        self._compile(table)
        process = self.wine.run(self.folder / "installer.exe", timeout=timeout, env=env, check=False)
        self.output = process.stdout
        saved = (self.folder / "stacks.bin").read_bytes().split(_END_OF_STACK)[:-1]
        stacks = [stack.split(b"\0")[:-1] for stack in saved]
        calls = _calls(table)
        assert len(stacks) == len(calls), f"the installer died in {calls[len(stacks)]}: {process.stderr}"
        assert process.returncode == 0, process.stderr
        for call, stack in zip(calls, stacks):
            assert stack[-1:] == [SENTINEL], f"{call} took the entry beneath its arguments"
        return [stack[:-1] for stack in stacks]

    def check(self, table, **options):
        """Like `run`, and fails with every row whose results differ from its third column."""
        results = self.run(table, **options)
        faults = [
            f"{command} {arguments}\n  expected {expected}\n  got      {stack}"
            for (command, arguments, expected), stack in zip(_calls(table), results)
            if [encode(text) for text in expected] != stack
        ]
        if faults:
            raise AssertionError("\n".join(faults))
        return results

    def _compile(self, table):
        lines, data = [], b""
        for row in table:
            if isinstance(row, str):
                lines.append(row)
                continue
            for text in [SENTINEL, *map(encode, reversed(row[1]))]:
                assert len(text) < STRING_SIZE and b"\0" not in text, "an installer cannot push this"
                lines.append(f"!insertmacro PushArgument {len(text)}")
                data += text
            lines += [f"Tamble2::{row[0]}", "Call SaveStack"]
        plugins = built("windows/Tamble2.dll").parent
        script = _SCRIPT.format(plugins=plugins, end=_END_OF_STACK.decode(), body="\n".join(lines))
        (self.folder / "arguments.bin").write_bytes(data)
        (self.folder / "stacks.bin").write_bytes(b"")
        (self.folder / "installer.nsi").write_text(script)
        run(tool("makensis"), "-V2", self.folder / "installer.nsi")
