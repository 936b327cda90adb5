"""The installer scripts of the README and docs/commands.md, built and run as they are written, on an account that
has no Path of its own."""

import fcntl
import re

import pytest
from harness.programs import BUILD, ROOT, built, run, tool, windows_path
from harness.registry import Expandable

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
    registry.put(ENVIRONMENT, {"Path": Expandable("C:\\Tools")})
    wine.run(setup, "/S")
    assert user_path() == Expandable(f"C:\\Tools;{created.text}")


def test_the_path_recipe_adds_the_folder_once_and_removes_it(wine, registry, tmp_path, user_path):
    plugins = built("windows/Tamble2.dll").parent
    setup = compile_script(script_under("docs/commands.md", "## Recipe: a folder on the PATH"), tmp_path,
                           f"-X!addplugindir /x86-ansi {plugins}")
    home = windows_path(tmp_path / "acme")
    for _ in range(2):
        wine.run(setup, "/S", f"/D={home}")
        assert user_path() == Expandable(f"{home}\\bin")

    registry.put(ENVIRONMENT, {"Path": Expandable(f"C:\\Tools;{home}\\bin;C:\\Last")})
    wine.run(tmp_path / "acme/uninstall.exe", "/S", f"_?={home}")
    assert user_path() == Expandable("C:\\Tools;C:\\Last")
