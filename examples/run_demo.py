"""Compiles demo.nsi against the built plug-in and runs the installer under Wine, with a web server on loopback."""

import subprocess
import threading
from http.server import BaseHTTPRequestHandler, HTTPServer
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
PLUGINS = ROOT / "build" / "windows"
INSTALLER = ROOT / "build" / "demo.exe"


class LatestVersion(BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response_only(200)
        self.end_headers()
        self.wfile.write(b"2.1.0")


with HTTPServer(("127.0.0.1", 0), LatestVersion) as server:
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = f"http://127.0.0.1:{server.server_port}/latest"
    defines = [f"-DPLUGINS={PLUGINS}", f"-DOUTPUT={INSTALLER}", f"-DURL={url}"]
    subprocess.run(["makensis", "-V2", *defines, ROOT / "examples/demo.nsi"], check=True)
    subprocess.run([ROOT / "scripts/wine-run", INSTALLER], check=True)
    server.shutdown()
