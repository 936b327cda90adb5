"""Compiles demo.nsi against the built plug-in and runs the installer under Wine, with web servers on loopback.

The HTTPS servers get their certificates from two authorities made for this run. Wine trusts one until the run ends.
"""

import subprocess
import tempfile
from pathlib import Path

from harness.pki import Pki
from harness.programs import BUILD, ROOT, Wine
from harness.scripted_http import answer, scripted_http

INSTALLER = BUILD / "demo.exe"
SCRIPT = {"/latest": answer(b"2.1.0")}

with tempfile.TemporaryDirectory() as folder:
    pki = Pki(Path(folder))
    stranger = pki.issue("127.0.0.1", issuer=pki.new_root())
    with (
        pki.trusted_by(Wine()),
        scripted_http(SCRIPT) as plain,
        scripted_http(SCRIPT, tls=pki.server.context()) as secure,
        scripted_http(SCRIPT, tls=stranger.context()) as impostor,
    ):
        sites = {"HTTP_URL": plain, "HTTPS_URL": secure, "IMPOSTOR_URL": impostor}
        defines = [f"-DPLUGINS={BUILD / 'windows'}", f"-DOUTPUT={INSTALLER}"]
        defines += [f"-D{name}={site.url('/latest')}" for name, site in sites.items()]
        subprocess.run(["makensis", "-V2", *defines, ROOT / "examples/demo.nsi"], check=True)
        subprocess.run(Wine().command(INSTALLER), check=True)
