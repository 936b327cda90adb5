"""Runs the build's programs, for Windows and for the host, and the machine's tools."""

import os
import shutil
import subprocess
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[3]
BUILD = ROOT / "build"
TIMEOUT = 300


def built(relative):
    """The path of a file below build/, which must exist."""
    path = BUILD / relative
    assert path.exists(), f"{path} is missing: run ./dev build"
    return path


def host_program(name):
    return built(f"host/bin/{name}")


def windows_program(name):
    return built(f"windows/bin/{name}.exe")


def tool(name):
    """The path of a program of the machine. Debian's own comes before any other on PATH."""
    path = shutil.which(name, path="/usr/bin:/usr/sbin") or shutil.which(name)
    assert path, f"{name} is missing: list its package in scripts/packages.txt"
    return path


def windows_path(path):
    """The name under which a Windows program finds a file of the machine."""
    return "Z:" + str(Path(path).resolve()).replace("/", "\\")


def run(*command, input=b"", env=None, cwd=None, timeout=TIMEOUT, check=True, text=False):
    """Runs a command to its end and returns its CompletedProcess; `env` adds to the environment.

    Output is collected in files: a pipe would stay open in any process that Wine starts on the side.
    """
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        result = subprocess.run(
            [word if isinstance(word, bytes) else str(word) for word in command],
            input=input.encode() if isinstance(input, str) else input,
            stdout=out,
            stderr=err,
            env=os.environ | (env or {}),
            cwd=cwd,
            timeout=timeout,
        )
        out.seek(0)
        err.seek(0)
        output = out.read(), err.read()
    readable = [stream.decode(errors="replace").replace("\r\n", "\n") for stream in output]
    result.stdout, result.stderr = readable if text else output
    if check and result.returncode and not _failed_only_in_exit(result.returncode, readable[1]):
        raise AssertionError(f"{result.args} ended with {result.returncode}\n" + "\n".join(s[-4000:] for s in readable))
    return result


def _failed_only_in_exit(status, errors):
    """Now and then the host's loader trips over its own list of libraries while a Wine process exits, after the Windows
    program has ended; it then ends the process with 127. What the program did is still there for the test to check."""
    return status == 127 and "Inconsistency detected by ld.so: dl-fini.c" in errors


class Wine:
    """A Wine prefix under build/wine/. The first use of a new name takes about twenty seconds."""

    def __init__(self, prefix="default"):
        self.launcher = ["env", f"TAMBLE_WINE_PREFIX={prefix}", ROOT / "scripts" / "wine-run"]

    def command(self, program, *arguments):
        """The command line that starts a Windows program, for `server` or `subprocess.Popen`."""
        return [str(word) for word in (*self.launcher, program, *arguments)]

    def run(self, program, *arguments, **options):
        """Like `run`, for a path from `windows_program` or one of Wine's own programs, such as "reg"."""
        return run(*self.command(program, *arguments), **options)
