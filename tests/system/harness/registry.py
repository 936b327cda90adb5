"""Fills and reads a Wine prefix's registry from outside, with Wine's own 64-bit reg.exe.

A tree is {subkey: {value name: value}}, where "" is the key itself or its default value. A value is a `str` (REG_SZ),
an `int` (REG_DWORD), `bytes` (REG_BINARY), an `Expandable` or the bytes of another type, `Typed`. The views differ only below HKLM\\Software.
"""

import re
from dataclasses import dataclass

from .programs import windows_path

_ROOTS = {"HKLM": "HKEY_LOCAL_MACHINE", "HKCU": "HKEY_CURRENT_USER", "HKCR": "HKEY_CLASSES_ROOT", "HKU": "HKEY_USERS"}
_QUOTED = r'"(?:[^"\\]|\\.)*"'


@dataclass
class Expandable:
    """A REG_EXPAND_SZ value."""

    text: str


@dataclass
class Typed:
    """A value of the type with this number, such as 5 (REG_DWORD_BIG_ENDIAN) or 0 (REG_NONE)."""

    type: int
    data: bytes


def _long_name(key):
    root, _, path = key.partition("\\")
    return f"{_ROOTS[root]}\\{path}"


def _format(value):
    if isinstance(value, str):
        return '"' + re.sub(r'(["\\])', r"\\\1", value) + '"'
    if isinstance(value, int):
        return f"dword:{value:08x}"
    if isinstance(value, Expandable):
        return "hex(2):" + (value.text + "\0").encode("utf-16-le").hex(",")
    if isinstance(value, Typed):
        return f"hex({value.type:x}):" + value.data.hex(",")
    return "hex:" + value.hex(",")


def _parse(text):
    if text.startswith('"'):
        return re.sub(r"\\(.)", r"\1", text[1:-1])
    kind, _, digits = text.partition(":")
    if kind == "dword":
        return int(digits, 16)
    data = bytes.fromhex(digits.replace(",", " "))
    if kind == "hex(2)":
        return Expandable(data.decode("utf-16-le").removesuffix("\0"))
    return data if kind == "hex" else Typed(int(kind[4:-1], 16), data)


class Registry:
    def __init__(self, wine, folder):
        self.wine = wine
        self.folder = folder
        self.files = 0
        self.claimed = []

    def fill(self, key, tree=None, view=64):
        """Makes `key` hold `tree` and nothing else, or removes it. `clean_up` removes whatever it holds by then."""
        self.claimed.append((key, view))
        self._replace(key, tree or {}, view)

    def read(self, key, view=64):
        """The tree at `key`, which is empty if there is no such key."""
        file = self._new_file()
        export = run_reg(self.wine, "export", key, windows_path(file), "/y", f"/reg:{view}")
        if export.returncode:
            assert b"Unable to find" in export.stdout, export.stdout
            return {}
        tree = {}
        for line in file.read_text("utf-16").replace("\\\n", "").split("\n")[1:]:
            if line.startswith("["):
                values = tree[line[len(_long_name(key)) + 2 : -1]] = {}
            elif line:
                name, value = re.fullmatch(f"(@|{_QUOTED})=(.*)", line).groups()
                values["" if name == "@" else _parse(name)] = _parse(value)
        return tree

    def put(self, key, values, view=64):
        """Sets each of {value name: value} in `key`, or removes it where the value is None, and leaves the rest."""
        self._import(key, {"": values}, view, replace=False)

    def clean_up(self):
        for key, view in self.claimed:
            self._replace(key, {}, view)

    def _replace(self, key, tree, view):
        self._import(key, tree, view, replace=True)

    def _import(self, key, tree, view, replace):
        key = _long_name(key)
        if view == 32:
            key = key.replace("HKEY_LOCAL_MACHINE\\Software", "HKEY_LOCAL_MACHINE\\Software\\Wow6432Node")
        lines = ["Windows Registry Editor Version 5.00", *([f"[-{key}]"] if replace else [])]
        for subkey, values in tree.items():
            lines.append(f"[{key}\\{subkey}]" if subkey else f"[{key}]")
            lines += [
                f"{_format(name) if name else '@'}={'-' if value is None else _format(value)}"
                for name, value in values.items()
            ]
        file = self._new_file()
        file.write_text("\n".join(lines) + "\n", "utf-16")
        imported = run_reg(self.wine, "import", windows_path(file))
        assert imported.returncode == 0, imported.stdout + imported.stderr

    def _new_file(self):
        """A file that no earlier reg.exe has opened: the Wine server may close a program's files a moment after
        the program has ended, and reg.exe shares none."""
        self.files += 1
        return self.folder / f"tree-{self.files}.reg"


def run_reg(wine, *arguments):
    """Runs Wine's reg.exe. On a loaded machine it now and then ends with 1 having done nothing: silently, or saying
    that Wine could not start it. Every real failure of reg.exe says why, so only those are tried again."""
    for _ in range(3):
        result = wine.run("reg", *arguments, check=False)
        not_started = b"ShellExecuteEx failed" in result.stdout + result.stderr
        if result.returncode == 0 or (result.stdout or result.stderr) and not not_started:
            break
    return result
