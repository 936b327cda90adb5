"""The installer scripts of the README and docs/commands.md, built and run as they are written, on an account that
has no Path of its own and on PATHs of every length."""

import fcntl
import re

import pytest
from harness.programs import BUILD, ROOT, Wine, built, run, tool, windows_path
from harness.registry import Expandable, Registry

ENVIRONMENT = "HKCU\\Environment"


def script_under(document, heading):
    """The first NSIS script below the heading."""
    text = (ROOT / document).read_text()
    return re.search(r"```nsis\n(.*?)```", text[text.index(heading) :], re.DOTALL)[1]


def compile_script(script, folder, *before):
    """Builds the script as the repository's root would, with `before` given on the command line ahead of it, and
    returns the installer, which is written to `folder`."""
    (folder / "script.nsi").write_text(script)
    installer = folder / "setup.exe"
    run(tool("makensis"), "-V2", "-NOCD", *before, folder / "script.nsi", f"-XOutFile {installer}", cwd=ROOT)
    return installer


SYSTEM_ENVIRONMENT = "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment"


def long_path(length):
    """A PATH of at least `length` characters, of folders that a real machine might have."""
    folders, size = [], 0
    while size < length:
        folders.append(f"C:\\Program Files\\Vendor {len(folders):03}\\bin")
        size += len(folders[-1]) + 1
    return ";".join(folders)


# A Path as long as ReadRegStr reads whole, and longer ones, which it gives as "" with the error flag set.
EXISTING = ["C:\\Tools", long_path(1500), long_path(5000)]


@pytest.fixture
def user_path(registry):
    """Reads the user's Path, which is absent at the start and put back afterwards. One test at a time has it."""

    def read():
        return registry.read(ENVIRONMENT).get("", {}).get("Path")

    with open(BUILD / "user-path.lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        before = read()
        registry.put(ENVIRONMENT, {"Path": None})
        yield read
        registry.put(ENVIRONMENT, {"Path": before})


def test_the_readme_example_extends_a_new_users_path(wine, registry, tmp_path, user_path):
    setup = compile_script(script_under("README.md", "# Tamble"), tmp_path)
    wine.run(setup, "/S")
    created = user_path()
    assert isinstance(created, Expandable) and created.text.endswith("\\AppData\\Local\\MyTool")

    wine.run(setup, "/S")
    assert user_path() == created
    for existing in EXISTING:
        registry.put(ENVIRONMENT, {"Path": Expandable(existing)})
        wine.run(setup, "/S")
        assert user_path() == Expandable(f"{existing};{created.text}"), len(existing)

    # The key's own default value is named "", as EnumRegValue's answer after the last value is.
    registry.put(ENVIRONMENT, {"": "set by another program", "Path": Expandable("C:\\Tools")})
    try:
        wine.run(setup, "/S")
        assert user_path() == Expandable(f"C:\\Tools;{created.text}")
    finally:
        registry.put(ENVIRONMENT, {"": None})


def run_path_recipe(wine, registry, key, tmp_path, read):
    """Installs and uninstalls the recipe as written, or with the changes that the text gives for the system's PATH."""
    script = script_under("docs/commands.md", "## Recipe: a folder on the PATH")
    if key != ENVIRONMENT:
        assert script.count('HKCU "Environment"') == 6
        script = script.replace('HKCU "Environment"', f'HKLM "{key[5:]}"').replace("level user", "level admin")
    plugins = built("windows/Tamble2.dll").parent
    setup = compile_script(script, tmp_path, f"-X!addplugindir /x86-ansi {plugins}")
    home = windows_path(tmp_path / "acme")
    folder = f"{home}\\bin"

    registry.put(key, {"Path": None})
    for _ in range(2):
        wine.run(setup, "/S", f"/D={home}")
        assert read() == Expandable(folder)
    wine.run(tmp_path / "acme/uninstall.exe", "/S", f"_?={home}")
    assert read() is None, "the value that the installer made is left behind"

    for existing in EXISTING:
        registry.put(key, {"Path": Expandable(existing)})
        for _ in range(2):
            wine.run(setup, "/S", f"/D={home}")
            assert read() == Expandable(f"{existing};{folder}"), len(existing)
        wine.run(tmp_path / "acme/uninstall.exe", "/S", f"_?={home}")
        assert read() == Expandable(existing), len(existing)

    registry.put(key, {"Path": Expandable(f"C:\\Tools;{folder};C:\\Last")})
    wine.run(tmp_path / "acme/uninstall.exe", "/S", f"_?={home}")
    assert read() == Expandable("C:\\Tools;C:\\Last")

    # The key's own default value is named "", as EnumRegValue's answer after the last value is.
    registry.put(key, {"": "set by another program", "Path": Expandable("C:\\Tools")})
    try:
        wine.run(setup, "/S", f"/D={home}")
        assert read() == Expandable(f"C:\\Tools;{folder}")
    finally:
        registry.put(key, {"": None})


def test_the_path_recipe_adds_the_folder_once_and_removes_it(wine, registry, tmp_path, user_path):
    run_path_recipe(wine, registry, ENVIRONMENT, tmp_path, user_path)


def test_the_path_recipe_for_every_user_keeps_the_systems_path(tmp_path):
    wine = Wine("system-path")  # The shared prefix's programs must keep their PATH.
    registry = Registry(wine, tmp_path)

    def read():
        return registry.read(SYSTEM_ENVIRONMENT)[""].get("Path")

    before = read()
    try:
        run_path_recipe(wine, registry, SYSTEM_ENVIRONMENT, tmp_path, read)
    finally:
        registry.put(SYSTEM_ENVIRONMENT, {"Path": before})
