"""The commands that edit the registry, checked from outside in both views."""

from harness.programs import windows_path
from harness.registry import Expandable, Typed

KEY = r"Software\TambleTests"
HKLM, HKCU = f"HKLM\\{KEY}", f"HKCU\\{KEY}"
BAD_KEY = "\\" + KEY  # Windows refuses a leading backslash, and not as "absent".


def test_values_are_written_and_read_in_the_64_bit_view(installer, registry):
    registry.fill(HKLM, {"": {"Fits": "x" * 2047, "Big": "x" * 2048, "Bytes": 0x00636261}})
    registry.fill(HKLM, {"Only32": {"Name": "32"}}, view=32)
    registry.fill(HKCU)
    installer.check([
        ("CheckReg64Bit", [], ["1"]),
        ("CheckKeyExistsHKLM64Bit", [KEY + r"\New"], ["0"]),
        ("WriteKeyHKLM64Bit", [KEY + r"\New", "Name", "Müller"], ["ok"]),
        ("WriteKeyHKLM64Bit", [KEY + r"\New", "", "default"], ["ok"]),
        ("WriteKeyHKLM64BitDWORD", [KEY + r"\New", "Minus", "-1"], ["ok"]),
        ("WriteKeyHKLM64BitDWORD", [KEY + r"\New", "Prefix", "12abc"], ["ok"]),
        ("WriteKeyHKLM64BitDWORD", [KEY + r"\New", "Wrapped", "4294967296"], ["ok"]),
        ("WriteKeyHKCU64Bit", [KEY, "Name", "user"], ["ok"]),
        ("WriteKeyHKCU64BitDWORD", [KEY, "Empty", ""], ["ok"]),
        ("WriteKeyHKLM64Bit", [BAD_KEY, "a", "b"], ["error - can't open subkey"]),
        ("WriteKeyHKCU64Bit", [BAD_KEY, "a", "b"], ["error - can't open subkey"]),
        ("WriteKeyHKLM64BitDWORD", [BAD_KEY, "a", "1"], ["error - can't open subkey"]),
        ("WriteKeyHKCU64BitDWORD", [BAD_KEY, "a", "1"], ["error - can't open subkey"]),
        ("CheckKeyExistsHKLM64Bit", [KEY + r"\New"], ["1"]),
        ("CheckKeyExistsHKLM64Bit", [KEY + r"\Only32"], ["0"]),
        ("CheckKeyExistsHKLM64Bit", [BAD_KEY], ["1"]),
        ("ReadKeyHKLM64Bit", [KEY + r"\New", "Name"], ["Müller"]),
        ("ReadKeyHKLM64Bit", [KEY, "Bytes"], ["abc"]),
        ("ReadKeyHKLM64Bit", [KEY, "Fits"], ["x" * 1023]),
        ("ReadKeyHKLM64Bit", [KEY, "Big"], ["error - coulnd't read from key."]),
        ("ReadKeyHKLM64Bit", [KEY, "Absent"], ["error - coulnd't read from key."]),
        ("ReadKeyHKLM64Bit", [KEY + r"\Only32", "Name"], ["error - can't open key"]),
    ])
    assert registry.read(HKLM)["New"] == {"": "default", "Name": "Müller", "Minus": 0xFFFFFFFF, "Prefix": 12, "Wrapped": 0}
    assert registry.read(HKLM, view=32) == {"": {}, "Only32": {"Name": "32"}}
    assert registry.read(HKCU) == {"": {"Name": "user", "Empty": 0}}


def test_increment_counts_only_numbers_in_the_32_bit_view(installer, registry):
    others = {"Short": "a", "Four": "abc", "Expand": Expandable("abc"), "Two": b"\1\2", "Long": bytes(8)}
    # Four bytes of a type that is no little-endian number: adding one would change another byte, or the type.
    others |= {"BigEndian": Typed(5, b"\0\0\0\5"), "None": Typed(0, b"\x09\0\0\0"), "Multi": Typed(7, b"a\0\0\0")}
    registry.fill(HKLM, {"": {"Count": 41, "Last": 0xFFFFFFFF, "Binary": b"\xff\0\0\0", **others}}, view=32)
    registry.fill(HKLM, {"": {"Count": 7, "Only64": 7}})
    installer.check([
        *(("IncrementDWORDKey", [KEY, name], ["ok"]) for name in ("Count", "Last", "Binary")),
        *(("IncrementDWORDKey", [KEY, name], ["error - couldn't increment value"]) for name in others),
        ("IncrementDWORDKey", [KEY, "Only64"], ["error - couldn't find key value"]),
        ("IncrementDWORDKey", [KEY + r"\Absent", "Count"], ["error - couldn't find key"]),
    ])
    assert registry.read(HKLM, view=32) == {"": {"Count": 42, "Last": 0, "Binary": 256, **others}}
    assert registry.read(HKLM) == {"": {"Count": 7, "Only64": 7}}


def test_keys_are_deleted_by_view_and_never_with_subkeys(installer, registry):
    kept = {"": {}, "Parent": {}, r"Parent\Child": {}}
    registry.fill(HKLM, kept | {"A": {}, "Both": {}, "Only64": {}})
    registry.fill(HKLM, kept | {"A": {}, "Both": {}, "Only32": {}}, view=32)
    failed = "error - failed to delete keys on 64 bit registry node"
    installer.check([
        ("DeleteKeyHKLM64Bit", [KEY + r"\A", "unused"], ["ok"]),
        ("DeleteKeyHKLM64Bit", [KEY + r"\A", "unused"], [failed]),
        ("DeleteKeyHKLM64Bit", [KEY + r"\Parent", "unused"], [failed]),
        ("DeleteKeyHKLM", [KEY + r"\Both"], ["ok"]),
        ("DeleteKeyHKLM", [KEY + r"\Only32"], ["error"]),
        ("DeleteKeyHKLM", [KEY + r"\Only64"], ["error"]),
        ("DeleteKeyHKLM", [KEY + r"\Parent"], ["error"]),
    ])
    assert registry.read(HKLM) == kept
    assert registry.read(HKLM, view=32) == kept | {"A": {}}


LIST_EDITS = [
    # command, list before, item, separator, list after
    ("AppendRegStr", "a;b", "c", ";", "a;b;c"),
    ("AppendRegStr", "a;b;", "c", ";", "a;b;c"),
    ("AppendRegStr", "", "c", ";", "c"),
    ("AppendRegStr", "abc", "b", ";", "abc;b"),
    ("AppendRegStr", "ab;b", "b", ";", "ab;b"),
    ("AppendRegStr", "a;b", "A", ";", "a;b;A"),
    ("AppendRegStr", "a;b", ";b", ";", "a;b"),
    ("AppendRegStr", "abc", "b", "", "abc"),
    ("AppendRegStr", "abc", "d", "", "abcd"),
    ("AppendRegStr", "ü", "é", "§", "ü§é"),
    ("AppendRegStr", "a", "", ";", "a"),
    ("AppendRegStr", "x" * 20000, "c", ", ", "x" * 20000 + ", c"),
    ("AppendRegStrNoCase", "a;b", "A", ";", "a;b"),
    ("RemoveRegStr", "a;b;c", "a", ";", "b;c"),
    ("RemoveRegStr", "a;b;c", "b", ";", "a;c"),
    ("RemoveRegStr", "a;b;c", "c", ";", "a;b"),
    ("RemoveRegStr", "a;b;c", "B", ";", "a;b;c"),
    ("RemoveRegStr", "a;ab;ba", "a", ";", "ab;ba"),
    ("RemoveRegStr", "a;a;b;a", "a", ";", "b"),
    ("RemoveRegStr", "a", "a", ";", ""),
    ("RemoveRegStr", "a, b, c", "b", ", ", "a, c"),
    ("RemoveRegStr", "aabbc", "ab", "", "c"),
    ("RemoveRegStr", "a;b;c", ";b", ";", "a;c"),
    ("RemoveRegStr", "a;b;c", "b;", ";", "a;c"),
    ("RemoveRegStr", "a;b;c", ";b;", ";", "a;c"),
    ("RemoveRegStr", "a;bc", ";b", ";", "a;bc"),
    ("RemoveRegStr", "a;;b", ";b", ";", "a"),
    ("RemoveRegStr", "a;b", ";", ";", "a;b"),
    ("RemoveRegStrNoCase", "a;B;Bb;b", "b", ";", "a;Bb"),
]


def test_lists_are_edited_by_whole_items(installer, registry):
    registry.fill(HKCU, {"": {str(n): row[1] for n, row in enumerate(LIST_EDITS)}})
    installer.check([(row[0], ["HKCU", KEY, str(n), row[2], row[3]], ["OK"]) for n, row in enumerate(LIST_EDITS)])
    values = registry.read(HKCU)[""]
    assert [(*row[:4], values[str(n)]) for n, row in enumerate(LIST_EDITS)] == LIST_EDITS


def test_adding_and_removing_leaves_a_path_as_it_was(installer, registry):
    path = r"%SystemRoot%;C:\Tool\bin;D:\C:\Tool;C:\Tools;C:\工具"  # The last has no form in the ANSI code page.
    tree = {"": {"Added": Expandable(path), "Restored": Expandable(path), "Number": 1}}
    registry.fill(HKLM, tree, view=32)
    commands = ("AppendRegStr", "AppendRegStrNoCase", "RemoveRegStr", "RemoveRegStrNoCase")
    outcomes = [
        (["HKXX", KEY, "Added"], "error - couldn't find root key"),
        (["HKLM", BAD_KEY, "Added"], "error - couldn't open subkey"),
        (["HKLM", KEY, "Number"], "error - unsupported value type"),
        (["HKLM", KEY, "Absent"], "OK"),
        (["HKLM", KEY + r"\Absent", "Added"], "OK"),
    ]
    installer.check([
        ("AppendRegStr", ["hklm", KEY, "Added", r"C:\Tool", ";"], ["OK"]),
        ("AppendRegStr", ["HKEY_LOCAL_MACHINE", KEY, "Restored", r"C:\Tool", ";"], ["OK"]),
        ("RemoveRegStrNoCase", ["HKLM", KEY, "Restored", r"c:\tool", ";"], ["OK"]),
        *((command, [*place, "x", ";"], [text]) for command in commands for place, text in outcomes),
    ])
    assert registry.read(HKLM, view=32) == {"": tree[""] | {"Added": Expandable(path + r";C:\Tool")}}


def test_a_list_item_that_may_have_been_cut_changes_nothing(installer, registry):
    # An item that fills its argument may be the start of a longer folder: it is another folder, and may be another's.
    whole, cut = "C:\\" + "w" * 1019, "C:\\" + "c" * 1020
    lists = {"Whole": "a", "Cut": "a;" + cut, "Empty": ""}
    registry.fill(HKCU, {"": lists})
    refused = "error - couldn't change value"
    installer.check([
        ("AppendRegStr", ["HKCU", KEY, "Whole", whole, ";"], ["OK"]),
        ("AppendRegStr", ["HKCU", KEY, "Empty", cut, ";"], [refused]),
        ("AppendRegStrNoCase", ["HKCU", KEY, "Empty", cut, ";"], [refused]),
        ("RemoveRegStr", ["HKCU", KEY, "Cut", cut, ";"], [refused]),
        ("RemoveRegStrNoCase", ["HKCU", KEY, "Cut", cut, ";"], [refused]),
        ("AppendRegStr", ["HKCU", KEY, "Empty", "b", ";" * 1023], [refused]),
    ])
    assert registry.read(HKCU) == {"": lists | {"Whole": "a;" + whole}}


def test_import_writes_the_machine_part_to_both_views(installer, registry):
    user = rf"HKU\.Default\{KEY}"
    for key, view in ((HKLM, 32), (HKLM, 64), (HKCU, 64), (user, 64), (r"HKCR\TambleTests", 64)):
        registry.fill(key, view=view)
    text = (
        f'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\{KEY}]\r\n@="default"\n"Name"="a=b"\r"Count"=dword:00000001\n\r'
        f'[HKEY_USERS\\.Default\\{KEY}]\n@="\n[HKEY_CLASSES_ROOT\\TambleTests]\nbare=text\n'
        f'[HKEY_CURRENT_USER\\{KEY}]\n"Path"="C:\\\\x"\n"Empty"=""\n"Last"="no line end"'
    )
    installer.check([("RegImport", [text], ["OK"])])
    machine = {"": {"": "default", "Name": "a=b", "Count": "dword:00000001"}}
    assert registry.read(HKLM, view=32) == registry.read(HKLM, view=64) == machine
    assert registry.read(HKCU) == {"": {"Path": r"C:\\x", "Empty": "", "Last": "no line end"}}
    assert registry.read(user) == {"": {"": ""}}
    assert registry.read(r"HKCR\TambleTests") == {"": {"bare": "text"}}


def test_import_stops_at_the_first_bad_line(installer, registry):
    registry.fill(HKCU)
    section = f"[HKEY_CURRENT_USER\\{KEY}"
    bad_lines = ["[", "[]", "@", '@"x"', '"', "; comment", section + r"\Cut", f"[HKEY_CURRENT_CONFIG\\{KEY}]"]
    bad_lines += [f"[hkey_current_user\\{KEY}]", f"[HKEY_CURRENT_USER\\{BAD_KEY}]"]
    texts = [f'REGEDIT4\n{section}]\n"Before"="1"\n{line}\n"After"="1"\n' for line in bad_lines]
    texts += ["", f"{section}\\NoHeader]\n", 'REGEDIT4\n"No"="section"\n']
    installer.check([("RegImport", [text], ["error"]) for text in texts])
    assert registry.read(HKCU) == {"": {"Before": "1"}}


def test_import_leaves_out_a_last_line_that_the_installer_may_have_cut(installer, registry):
    registry.fill(HKCU)
    head = f"REGEDIT4\n[HKEY_CURRENT_USER\\{KEY}]\n"

    def text(length, last):
        return head + "\n" * (length - len(head) - len(last)) + last

    installer.check([
        ("RegImport", [text(1022, '"Whole"="1"')], ["OK"]),
        ("RegImport", [text(1023, '"Cut"="1"')], ["error"]),
        ("RegImport", [text(1023, '"Ended"="1"\r\n')], ["error"]),  # Maybe cut after the line break.
        ("RegImport", [text(1022, '"Short"="1"\r\n')], ["OK"]),
    ])
    assert registry.read(HKCU) == {"": {"Whole": "1", "Ended": "1", "Short": "1"}}


def test_delphi_paths_are_added_and_removed_whole(installer, registry):
    others = r"C:\Lib\Sub;C:\Library;$(BDS)\库"
    before = {
        "": {}, "New": {}, r"New\Library": {}, "Old": {},
        r"New\Library\Win32": {"Search Path": others},
        r"New\Library\Win64": {"Search Path": Expandable("%X%")},
        r"New\Library\Linux64": {"Search Path": ""},
        r"New\Library\OSX64": {"Search Path": 1},
        r"New\Library\Android": {"Search Path": others},
        r"Old\Library": {"Search Path": others},
    }
    registry.fill(HKCU, before)
    environments = [KEY + name for name in (r"\New", r"\New", r"\Old", r"\Absent")]
    installer.check([("AddDelphiPath", [key, folder], []) for key in environments for folder in (r"C:\Lib", "")])
    assert registry.read(HKCU) == before | {
        r"New\Library\Win32": {"Search Path": others + r";C:\Lib"},
        r"New\Library\Win64": {"Search Path": Expandable(r"%X%;C:\Lib")},
        r"New\Library\Linux64": {"Search Path": r"C:\Lib"},
        r"Old\Library": {"Search Path": others + r";C:\Lib"},
    }
    installer.check([("DeleteDelphiPath", [key, folder], []) for key in environments for folder in (r"C:\Lib", "")])
    assert registry.read(HKCU) == before


def test_removing_an_ide_path_tidies_its_separators(installer, registry):
    lists = {"Win32": ("X;a", ";a"), "Win64": ("a;X;b;X;", "a;b"), "OSX64": ("x;Xa", "x;Xa"), "OSXARM64": ("X", "")}
    trees = [{rf"Library\{name}": {"Search Path": pair[n]} for name, pair in lists.items()} for n in (0, 1)]
    registry.fill(HKCU, trees[0] | {r"Old\Library": {}})
    installer.check([("DeleteDelphiPath", [KEY, "X"], []), ("DeleteDelphiPath", [KEY + r"\Old", "X"], [])])
    assert registry.read(HKCU) == trees[1] | {"": {}, "Library": {}, "Old": {}, r"Old\Library": {"Search Path": ""}}


def test_cpp_builder_paths_follow_the_folders_on_disk(installer, registry, tmp_path):
    home = windows_path(tmp_path)
    include, lib = home + r"\include", home + r"\lib"
    other = rf"{include}\sub;{lib}x64\sub"
    both = {"IncludePath": other, "LibraryPath": other}
    clang = {"IncludePath_Clang32": other, "LibraryPath_Clang32": other}
    before = {"": {}, "Win32": both | clang, "Win64": both, "Win64x": both}
    paths = HKCU + r"\C++\Paths"
    registry.fill(HKCU)
    registry.fill(paths, before)

    def extended(platform, **additions):
        return {platform: before[platform] | {name: f"{other};{folder}" for name, folder in additions.items()}}

    installer.check([("AddBcbPath", [KEY, "lib", home], [])])
    added = before | extended("Win64", IncludePath=include, LibraryPath=lib + "x64")
    win32 = {"IncludePath": include, "LibraryPath": lib}
    assert registry.read(paths) == added | extended("Win32", **win32) | extended("Win64x", IncludePath=include)

    (tmp_path / "libc").mkdir()
    (tmp_path / "libx64x").mkdir()
    installer.check([("AddBcbPath", [KEY, "lib", home], [])])
    added |= extended("Win32", **win32, IncludePath_Clang32=include, LibraryPath_Clang32=lib + "c")
    assert registry.read(paths) == added | extended("Win64x", IncludePath=include, LibraryPath=lib + "x64x")

    installer.check([
        ("AppendRegStr", ["HKCU", KEY + r"\C++\Paths\Win32", "LibraryPath", lib + "c", ";"], ["OK"]),
        ("DeleteBcbPath", [KEY, "lib", home], []),
    ])
    assert registry.read(paths) == before
