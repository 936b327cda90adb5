"""The commands that transform a text, report on the system, or hand a text to it."""

import os
import time
from urllib.parse import quote

from harness.installer import Matches
from harness.programs import windows_path
from harness.servers import wait_until

TRANSFORMS = {
    "Clean": {"my product name": "MY-PRODUCT-NAME", "ä 2b ": "ä-2B", "a--": "A-", " ": "", "": ""},
    "NormalizeStringPath": {"C:\\dir\\\\": "C:\\dir\\", "C:/": "C:/", "": "", "x" * 254 + "\\cut\\": "x" * 254 + "\\cut"},
    "ParseVSSkuVersion": {"16.4.29728.190": "16.4", "16.4": "16.4", "15": "15", "..": ".", "": ""},
    "URLEncode": {
        "a b/c~*": "a%20b%2Fc~*",
        "Müller": "M%FCller",
        "Müller".encode(): "M%C3%BCller",
        bytes(range(1, 256)): quote(bytes(range(1, 256)), safe="*"),
        " " * 1023: "%20" * 333 + "%",
    },
    "Utf8ToANSI": {"Müller €".encode(): "Müller €", "日".encode(): "?", "": ""},
    "ANSIToUtf8": {"Müller €": "Müller €".encode(), "a" + "ü" * 511: ("a" + "ü" * 511).encode(), "ü" * 512: "ü" * 512},
}
VALID_ADDRESSES = ["a@b.c", "First.Last-1_x@sub-1.example.com", "a" * 64 + "@b.c", "a@" + "b" * 253 + ".c"]
INVALID_ADDRESSES = [
    *("", "a.b", "@b.c", "a@", "a@b", "a@@b.c", "a+b@c.d", "ü@b.c", "a@b_c.d", "a b@c.d"),
    *(".a@b.c", "a.@b.c", "a..b@c.d", "a@.b.c", "a@b.c.", "a@b..c", "a" * 65 + "@b.c", "a@" + "b" * 254 + ".c"),
]


def test_text_commands(installer):
    installer.check([
        *((command, [text], [result]) for command, cases in TRANSFORMS.items() for text, result in cases.items()),
        *(("ValidateEmailAddress", [address], ["1"]) for address in VALID_ADDRESSES),
        *(("ValidateEmailAddress", [address], ["0"]) for address in INVALID_ADDRESSES),
        ("Replace", ["a-b-c", "-", "+"], ["a+b-c"]),
        ("Replace", ["abc", "", "x"], ["xabc"]),
        ("Replace", ["abc", "B", "x"], ["abc"]),
        ("Replace", ["a" * 1023, "", "b" * 1023], ["b" * 1000]),
        ("Replace", ["a" * 1023, "x", ""], ["a" * 1000]),
    ])


def test_random_texts_have_the_asked_length_and_differ(installer):
    lengths = [("1", 1), ("511", 511), ("0", 32), ("-5", 32), ("", 32), *[("10000", 512)] * 8]
    table = [("GetRandomText", [asked], [Matches(f"[A-Za-z0-9]{{{length}}}")]) for asked, length in lengths]
    texts = [stack[0] for stack in installer.check(table)]
    assert len(set(texts)) == len(texts)
    assert len(set(b"".join(texts))) == 62


def test_time_and_cores(installer):
    start = int(time.time())
    [now], [cores] = installer.run([("Time", []), ("GetCountOfCPUCores", [])])
    assert start <= int(now) <= time.time()
    assert 1 <= int(cores) <= os.cpu_count()


def test_write_stdout_reports_a_failed_write(installer):
    set_output = "System::Call 'kernel32::SetStdHandle(i -11, p {})'".format
    installer.check([
        ("WriteStdout", ["one "], ["ok"]),
        ("WriteStdout", [""], ["ok"]),
        ("WriteStdout", ["twö"], ["ok"]),
        r'FileOpen $1 "Z:\dev\full" a',
        *(row for handle in ("r1", 0, -1) for row in (set_output(handle), ("WriteStdout", ["lost"], ["failed"]))),
    ])
    assert installer.output == b"one tw\xf6"


def test_set_clipboard_fails_while_another_window_holds_it(installer, tmp_path):
    installer.check([
        ("SetClipboard", ["kept"], ["OK"]),
        """System::Call 'user32::CreateWindowEx(i0, t"STATIC", t"", i0, i0, i0, i0, i0, p-3, p0, p0, p0) p.r1'""",
        "System::Call 'user32::OpenClipboard(p r1)'",
        ("SetClipboard", ["refused"], ["error", "error opening clipboard"]),
        "System::Call 'user32::GetClipboardData(i 1) p.r1'",
        "System::Call 'kernel32::GlobalLock(p r1) t.r1'",
        "System::Call 'user32::CloseClipboard()'",
        'FileOpen $2 "pasted" w',
        "FileWrite $2 $1",
    ])
    assert (tmp_path / "pasted").read_text() == "kept"


def test_jump_to_url_starts_the_handler_of_the_scheme(installer, registry, tmp_path):
    opened = tmp_path / "opened"
    handler = f'cmd.exe /c echo %1>"{windows_path(opened)}"'
    registry.fill(r"HKCR\tamble-test", {"": {"URL Protocol": ""}, r"shell\open\command": {"": handler}})
    (tmp_path / "text.exe").write_text("not a program")
    installer.check([
        ("JumpToURL", ["tamble-test:page"], ["OK"]),
        ("JumpToURL", ["absent.txt"], ["error", "error invoking url [2]"]),
        ("JumpToURL", ["example.com/page"], ["error", "error invoking url [2]"]),
        ("JumpToURL", ["text.exe"], ["error", "error invoking url [11]"]),
        ("JumpToURL", ["tamble-unknown-scheme:page"], ["error", "error invoking url [31]"]),
    ])
    wait_until(lambda: opened.exists() and "tamble-test:page" in opened.read_text(), "the handler")
