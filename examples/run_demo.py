"""Compiles demo.nsi against the built plug-in and runs the installer under Wine."""

import subprocess
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
PLUGINS = ROOT / "build" / "windows"
INSTALLER = ROOT / "build" / "demo.exe"

subprocess.run(["makensis", "-V2", f"-DPLUGINS={PLUGINS}", f"-DOUTPUT={INSTALLER}", ROOT / "examples/demo.nsi"], check=True)
subprocess.run([ROOT / "scripts/wine-run", INSTALLER], check=True)
