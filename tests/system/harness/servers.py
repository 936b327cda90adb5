"""Free loopback ports, and servers that live as long as a `with` block."""

import contextlib
import os
import random
import signal
import socket
import subprocess
import tempfile
import threading
import time
from pathlib import Path

LOOPBACK = "127.0.0.1"
_PORTS = range(15000, 32000)  # Below the range from which the kernel picks ports for outgoing connections.
_claims = []


def free_port():
    """A port that is free for TCP and UDP, and that no other test process on this machine will be given."""
    for port in random.SystemRandom().sample(_PORTS, 200):
        claim = socket.socket(socket.AF_UNIX)
        try:
            claim.bind(f"\0tamble-port-{port}")
            for kind in (socket.SOCK_STREAM, socket.SOCK_DGRAM):
                with socket.socket(type=kind) as probe:
                    probe.bind((LOOPBACK, port))
        except OSError:
            claim.close()
        else:
            _claims.append(claim)
            return port
    raise AssertionError("no free port")


def is_listening(port):
    """Whether a TCP port has a listener. It does not connect, so a server that accepts only once is not used up."""
    tables = [path for path in (Path("/proc/net/tcp"), Path("/proc/net/tcp6")) if path.exists()]
    rows = (line.split() for table in tables for line in table.read_text().splitlines()[1:])
    return any(row[1].endswith(f":{port:04X}") and row[3] == "0A" for row in rows)


def wait_until(condition, what, timeout=60):
    """Polls until `condition()` is true, and returns its value."""
    deadline = time.monotonic() + timeout
    while not (value := condition()):
        assert time.monotonic() < deadline, f"timed out waiting for {what}"
        time.sleep(0.02)
    return value


# A trickle lasts longer than the timeout below however fast the machine is, while each of its gaps is a sixtieth of
# that timeout: only a wait that starts anew with each piece lets it through, and even a busy machine does not stretch
# one gap to the whole timeout.
TRICKLE_PIECES = 70
TRICKLE_TIMEOUT_MILLIS = 3000


def trickle(send):
    """Sends TRICKLE_PIECES dots through `send`, each after a short pause."""
    for _ in range(TRICKLE_PIECES):
        time.sleep(TRICKLE_TIMEOUT_MILLIS / 60_000)
        send(b".")


@contextlib.contextmanager
def server(command, *, port=None, ready=None, env=None, cwd=None):
    """Starts a foreground process, yields its Popen once it is ready, and ends its whole process group afterwards.

    It is ready when it listens on TCP `port` and `ready(process)` is true, as far as these are given. Its standard
    input is a pipe that stays open, and `process.output()` is all that it has printed so far.
    """
    with tempfile.NamedTemporaryFile("ab") as log:
        process = subprocess.Popen(
            [str(word) for word in command],
            stdin=subprocess.PIPE,
            stdout=log,
            stderr=log,
            env=os.environ | (env or {}),
            cwd=cwd,
            start_new_session=True,
        )
        process.output = lambda: Path(log.name).read_text(errors="replace")

        def is_ready():
            assert process.poll() is None, f"{command} ended with {process.returncode}"
            return (port is None or is_listening(port)) and (ready is None or ready(process))

        try:
            wait_until(is_ready, command)
            yield process
        finally:
            _end(process)
            print(process.output()[-4000:])  # pytest shows this beside a failure.


def _end(process):
    for number in (signal.SIGTERM, signal.SIGKILL):
        with contextlib.suppress(ProcessLookupError):
            os.killpg(process.pid, number)
        with contextlib.suppress(subprocess.TimeoutExpired):
            process.wait(3)
    with contextlib.suppress(BrokenPipeError):
        process.stdin.close()


@contextlib.contextmanager
def serving(python_server):
    """Runs a `socketserver` or `http.server` object on a thread, and yields its port."""
    thread = threading.Thread(target=python_server.serve_forever, args=(0.02,), daemon=True)
    thread.start()
    try:
        yield python_server.server_address[1]
    finally:
        python_server.shutdown()
        python_server.server_close()
