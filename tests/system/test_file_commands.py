"""The commands that replace text in files, against Python's bytes.replace."""

import os
import random

from harness.programs import Wine

NOISE = random.Random(1).randbytes(50_001)  # Holds zero bytes and '@', and spans several blocks.
UNREADABLE = r"Z:\proc\self\mem"
UNWRITABLE = r"Z:\dev\full"
# Names that lead to a device, whose reads wait for ever (a serial port), or to a pipe.
DEVICES = ["AUX", "COM1", "aux.txt", r"Z:\any\COM1", r"\\.\COM1", "NUL", r"\\.\NUL", "fifo"]
TOO_DIFFERENT = "the file cannot be shrunk or extended by more than 1000 chars"


def test_replace_in_file_copies_with_each_marker_replaced(installer, tmp_path):
    cases = [(b"", b"x"), (b"@a@@b\0@", b"xyz"), (b"a@b", b""), (b"@", b"@@"), (b"a" * 7999 + b"@", b"end")]
    cases += [(b"a" * 8000 + b"@" * 8000 + b"b", b""), (NOISE, b"r" * 1023)]
    table = []
    for n, (content, replacement) in enumerate(cases):
        for name in ("in", "same", "linked"):
            (tmp_path / f"{name}{n}").write_bytes(content)
        (tmp_path / f"out{n}").write_bytes(b"older and longer")
        os.link(tmp_path / f"linked{n}", tmp_path / f"link{n}")
        pairs = [(f"in{n}", f"out{n}"), (f"same{n}", f".\\SAME{n}"), (f"linked{n}", f"link{n}")]
        table += [("ReplaceInFile", [*pair, replacement], ["OK"]) for pair in pairs]
    installer.check(table)
    for n, (content, replacement) in enumerate(cases):
        assert (tmp_path / f"in{n}").read_bytes() == content
        for name in ("out", "same", "link"):
            assert (tmp_path / f"{name}{n}").read_bytes() == content.replace(b"@", replacement), (name, n)


def test_replace_token_changes_the_first_occurrence_in_place(installer, tmp_path):
    cases = [
        (b"a TOKEN b TOKEN c", b"TOKEN", b"12345"),
        (b"a TOKEN b TOKEN c", b"TOKEN", b"12345678"),
        (b"\0a\0TOKEN\0b\0\0c", b"TOKEN", b"123456"),
        (b"ends in TOKEN", b"TOKEN", b"something longer"),
        (b"abc", b"", b"start"),
        (b"abc", b"", b""),
        (b"", b"", b"x"),
        (b"a" * 7995 + b"TOKEN" + b"b" * 8000, b"TOKEN", b"123456"),
        (b"TOKEN" + NOISE, b"TOKEN", b"123456"),
        (NOISE, b"", b"r" * 1023),
    ]
    for n, case in enumerate(cases):
        (tmp_path / f"é{n}").write_bytes(case[0])
    installer.check([("ReplaceTokenInFile", [f"é{n}", *case[1:]], ["done"]) for n, case in enumerate(cases)])
    for n, (content, token, replacement) in enumerate(cases):
        assert (tmp_path / f"é{n}").read_bytes() == content.replace(token, replacement, 1), n


def test_do_replaces_every_occurrence(installer, tmp_path):
    cases = {
        "zeros": (b"\0ab\0ab\0", b"ab", b"abab"),
        "large": (NOISE, b"@", b"<at>"),
        "emptied": (b"aaaa", b"aa", b""),
        "日本語.txt": (b"one two one", b"one", b"six"),
    }
    for name, case in cases.items():
        (tmp_path / name).write_bytes(case[0])
    for length in (126, 127):
        (tmp_path / ("n" * length)).write_bytes(b"abc")
    installer.check([
        *(("DO", ["ReplaceInFile", name.encode(), *case[1:]], ["OK"]) for name, case in cases.items()),
        ("DO", ["ReplaceInFile", "n" * 126, "b", "x"], ["OK"]),
        ("DO", ["replaceinfile", "zeros", "a", "b"], ["zeros", "a", "b"]),
    ])
    for name, (content, search, replacement) in cases.items():
        assert (tmp_path / name).read_bytes() == content.replace(search, replacement), name
    assert (tmp_path / ("n" * 126)).read_bytes() == b"axc"


def test_do_touches_nothing_for_a_name_that_does_not_fit(installer, tmp_path):
    # The name's buffer holds 127 bytes, so one of that length may be the start of a longer one.
    (tmp_path / ("n" * 127)).write_bytes(b"abc")
    installer.check([("DO", ["ReplaceInFile", "n" * length, "b", "x"], ["Failed"]) for length in (127, 128, 200)])
    assert (tmp_path / ("n" * 127)).read_bytes() == b"abc"
    assert sorted(path.name for path in tmp_path.glob("n*")) == ["n" * 127]


def test_a_search_text_that_may_have_been_cut_changes_nothing(installer, tmp_path):
    # One that fills its argument may be the start of a longer one: its first bytes would be replaced, or others.
    token = bytes(random.Random(2).choices(b"abcdefgh", k=1100))  # An installer can pass only its first 1023.
    content = b"<" + token + b"> and " + token[:1023] + b"."
    for name in ("token", "do", "whole"):
        (tmp_path / name).write_bytes(content)
    installer.check([
        ("ReplaceTokenInFile", ["token", token[:1023], b"T" * 1023], ["string not found in file"]),
        ("DO", ["ReplaceInFile", "do", token[:1023], b"T"], ["Failed"]),
        ("DO", ["ReplaceInFile", "whole", token[:1022], b"W"], ["OK"]),
        ("ReplaceTokenInFile", ["whole", b"<", b"[" * 1023], ["done"]),
    ])
    assert (tmp_path / "token").read_bytes() == (tmp_path / "do").read_bytes() == content
    assert (tmp_path / "whole").read_bytes() == b"[" * 1023 + b"W" + token[1022:] + b"> and W" + token[1022:1023] + b"."


def test_a_device_is_refused_before_a_byte_is_read_or_written(installer, tmp_path):
    os.mkfifo(tmp_path / "fifo")
    (tmp_path / "file").write_bytes(b"a@b")
    table = []
    for device in DEVICES:
        table += [
            ("ReplaceInFile", [device, "out", "x"], ["error opening input file"]),
            ("ReplaceInFile", ["file", device, "x"], ["error opening output file"]),
            ("ReplaceTokenInFile", [device, "a", "b"], ["error opening file"]),
            ("DO", ["ReplaceInFile", device, "a", "b"], ["Failed"]),
        ]
    installer.check(table)
    assert (tmp_path / "file").read_bytes() == b"a@b"
    assert not (tmp_path / "out").exists()


def test_failures_are_reported_and_change_nothing(installer, tmp_path):
    content = b"early" + b"." * 7991 + b"split, late"
    (tmp_path / "file").write_bytes(content)
    installer.check([
        ("ReplaceInFile", ["absent", "file", "x"], ["error opening input file"]),
        ("ReplaceInFile", ["file", r"absent\out", "x"], ["error opening output file"]),
        ("ReplaceInFile", [UNREADABLE, "out", "x"], ["error reading from file"]),
        ("ReplaceInFile", ["file", UNWRITABLE, "x"], ["error opening output file"]),
        ("ReplaceTokenInFile", ["absent", "a", "b"], ["error opening file"]),
        ("ReplaceTokenInFile", ["file", "early", "late"], [TOO_DIFFERENT]),
        ("ReplaceTokenInFile", ["file", "split", "12345"], ["string not found in file"]),
        ("ReplaceTokenInFile", ["file", "late", "1234"], ["string not found in file"]),
        ("ReplaceTokenInFile", [UNREADABLE, "a", "b"], ["error reading from file"]),
        ("ReplaceTokenInFile", [UNWRITABLE, "", "b"], ["error opening file"]),
        ("DO", ["ReplaceInFile", "absent", "a", "b"], ["Failed"]),
    ])
    assert (tmp_path / "file").read_bytes() == content
    assert not (tmp_path / "absent").exists()


def test_a_file_that_cannot_grow_keeps_its_content(installer, tmp_path):
    most = 16 << 20
    contents = {"do": b"@" * 20_000, "same": b"@" * 20_000, "token": b"@".ljust(most - 10, b".")}
    for name, content in contents.items():
        (tmp_path / name).write_bytes(content)
    installer.wine.run("cmd", "/c", "exit")  # Wine's server must not inherit the limit.
    installer.wine = Wine()
    installer.wine.launcher[:0] = ["prlimit", f"--fsize={most}", "env", "--ignore-signal=XFSZ"]
    installer.check([
        ("ReplaceInFile", ["do", "copy", "x" * 1000], ["error writing to file"]),
        ("DO", ["ReplaceInFile", "do", "@", "x" * 1000], ["Failed"]),
        ("ReplaceInFile", ["same", "same", "x" * 1000], ["error writing to file"]),
        ("ReplaceTokenInFile", ["token", "@", "x" * 1000], ["error writing to file"]),
    ])
    assert [name for name, content in contents.items() if (tmp_path / name).read_bytes() != content] == []
