"""Times GET against WinINet, and measures what a gzip bomb costs the Download command in memory."""

import contextlib
import io
import tempfile
import zlib
from pathlib import Path

from harness.installer import Installer
from harness.pki import Pki
from harness.programs import Wine, windows_program
from harness.scripted_http import answer, scripted_http
from harness.web import nginx, nginx_tls

MB = 1 << 20

# Appends the PeakWorkingSetSize of the installer's process to a file.
NOTE_PEAK = r"""
System::Call '*(&i40) p .r1'
System::Call 'psapi::GetProcessMemoryInfo(p -1, p r1, i 40)'
System::Call '*$1(i, i, i .r2)'
FileOpen $3 "peaks.txt" a
FileSeek $3 0 END
FileWrite $3 "$2 "
FileClose $3
"""


def time_gets(site, host):
    for what, size, rounds in [("1 KB", 1024, 101), ("64 MB", 64 * MB, 7)]:
        (site.root / "file").write_bytes(bytes(size))
        output = Wine().run(windows_program("http_timing"), site.url("/file", host=host), rounds).stdout
        fetched, ours, peer = map(int, output.split())
        assert fetched == size
        yield f"| {site.scheme} GET of {what} | {ours} us | {peer} us (WinINet) | {ours / peer:.2f} |"


def time_both_schemes():
    with nginx() as site:
        yield from time_gets(site, "127.0.0.1")
    with tempfile.TemporaryDirectory() as folder:
        pki = Pki(Path(folder))
        with pki.trusted_by(Wine()), nginx_tls(pki.server) as site:
            yield from time_gets(site, "localhost")


def measure_bomb():
    compressor = zlib.compressobj(wbits=31)
    bomb = b"".join(compressor.compress(b"a" * MB) for _ in range(1024)) + compressor.flush()
    script = {"/small": answer(b"a"), "/bomb": answer(bomb, "Content-Encoding: gzip")}
    with scripted_http(script) as site, tempfile.TemporaryDirectory() as folder:
        Installer(Wine(), Path(folder)).check([
            ("Download", [site.url("/small")], ["OK", "a"]),
            NOTE_PEAK,
            ("Download", [site.url("/bomb")], ["OK", "a" * 1023]),
            NOTE_PEAK,
        ])
        before, after = map(int, (Path(folder) / "peaks.txt").read_text().split())
    assert before > 0
    growth = (after - before) / MB
    yield f"| Memory for Download of a 1 GB gzip bomb | {growth:.1f} MB | 16 MB (limit) | {growth / 16:.2f} |"


with contextlib.redirect_stdout(io.StringIO()):  # The servers' own output.
    rows = [*time_both_schemes(), *measure_bomb()]
print("\n".join(rows))
