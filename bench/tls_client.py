"""Full handshakes and a long download by our TLS engine, beside `openssl s_time`, against one `openssl s_server`."""

import contextlib
import io
import re
import tempfile
import time
from pathlib import Path

from harness import tls_engine
from harness.programs import built, run, tool
from harness.servers import LOOPBACK, free_port, server

VERSIONS = {"-tls1_2": tls_engine.TLS12, "-tls1_3": tls_engine.TLS13}
MEGABYTES = 32


def ours_per_second(folder, port, version, connections, page):
    (folder / "request").write_text(f"GET /{page} HTTP/1.0\r\n\r\n")
    options = [f"port={port}", f"mask={VERSIONS[version]}", f"connections={connections}", f"send={folder}/request"]
    options += ["expect=2000000000", "reuse=False", "acceptAny=True"]
    start = time.monotonic()
    result = run(built("bench/bin/tls_peer"), "client", *options, text=True)
    elapsed = time.monotonic() - start
    for report in tls_engine.reports(result.stdout):
        tls_engine.assert_completed(report, resumed=False)
    return connections / elapsed


def openssl_per_second(port, version, page):
    options = ["-connect", f"{LOOPBACK}:{port}", version, "-new", "-time", "2", "-www", f"/{page}"]
    start = time.monotonic()
    output = run(tool("openssl"), "s_time", *options, text=True).stdout
    return int(re.search(r"(\d+) connections in", output)[1]) / (time.monotonic() - start)


def measure(folder):
    (folder / "small").write_text("x")
    (folder / "large").write_bytes(bytes(MEGABYTES << 20))
    port = free_port()
    options = ["-accept", f"{LOOPBACK}:{port}", "-cert", tls_engine.Keys(folder).pem("rsa"), "-WWW", "-quiet"]
    with server([tool("openssl"), "s_server", *options], port=port, cwd=folder):
        for version in VERSIONS:
            for page, connections, what in (("small", 100, "full handshake"), ("large", 3, f"download of {MEGABYTES} MB")):
                ours = 1e6 / ours_per_second(folder, port, version, connections, page)
                theirs = 1e6 / openssl_per_second(port, version, page)
                name = tls_engine.VERSION_NAMES[VERSIONS[version]]
                yield f"| {name} {what} | {ours:.0f} us | {theirs:.0f} us (openssl s_time) | {ours / theirs:.2f} |"


with tempfile.TemporaryDirectory() as name, contextlib.redirect_stdout(io.StringIO()):
    lines = list(measure(Path(name)))
print(*lines, sep="\n")
